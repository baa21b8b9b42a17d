// FPGA register map of the signal board: addresses, bits and the layout of
// the words. The drivers and the simulated FPGA share it; the scaling of the
// words is each side's own (drv/fpga/drv_scaling.h for the drivers), so a wrong
// constant on one side shows in a test.
//
// Registers are 16 bits wide and addressed by number. Per-channel registers
// are listed as "channel 1 / channel 2" (channel index 0 / 1).
#pragma once

#include <stdint.h>

enum : int {
    DRV_REG_COUNT = 256,

    DRV_REG_VERSION = 0,       // bits 0-7 low, 8-11 mid, 12-15 high version field
    DRV_REG_CLOCK = 4,         // reference clock control
    DRV_REG_RELAY_WORD = 6,    // the 74HC595 relay chain's word, shifted out at the latch
    DRV_REG_RELAY_LATCH = 7,   // bit 0: written 0, then 1, latches the word of register 6
    DRV_REG_GLOBAL_CTRL = 10,  // global control
    DRV_REG_OVERLOAD_STATUS = 31,
    DRV_REG_POLARITY = 80,     // output inversion, one bit per channel
    DRV_REG_ROUTING = 82,      // connector routing
    DRV_REG_MANUAL_TRIGGER = 84,
    DRV_REG_WAVE_COMBINE = 86,
    DRV_REG_COMBINE_SCALE = 88,
    DRV_REG_OUTPUT_CTRL = 158,  // output switches, extra attenuation, overload mask
    DRV_REG_NOISE = 241,        // noise generator, one bit per channel
};

// Register 10, global control.
constexpr uint16_t DRV_GLOBAL_TAKE_EFFECT = 1u << 12;
constexpr uint16_t DRV_GLOBAL_SPECIAL_COUPLING = 1u << 13;
constexpr uint16_t DRV_GLOBAL_EN_RESET_DDS = 1u << 14;
constexpr uint16_t DRV_GLOBAL_TRACK_OR_SPECIAL_COUPLING = 1u << 15;

// Channel control register (36 / 68).
constexpr uint16_t DRV_CH_CTRL_WAVE_RAM_FLAG = 1u << 0;
constexpr uint16_t DRV_CH_CTRL_WAVE_LOAD = 1u << 1;      // first wave memory: written 0, then 1
constexpr uint16_t DRV_CH_CTRL_MOD_WAVE_LOAD = 1u << 2;  // second (modulating) memory: 0, then 1
constexpr uint16_t DRV_CH_CTRL_TRIGGER_SOURCE_MASK = 3u << 4;
constexpr uint16_t DRV_CH_CTRL_RUN_MODE_MASK = 3u << 6;
constexpr uint16_t DRV_CH_CTRL_RUN_MODE_LATCH = 1u << 8;
constexpr uint16_t DRV_CH_CTRL_EDGE = 1u << 9;
constexpr uint16_t DRV_CH_CTRL_TRIGGER_ENABLE = 1u << 10;
constexpr uint16_t DRV_CH_CTRL_GATE_CLOSED = 1u << 11;  // set while the output gate is closed
constexpr uint16_t DRV_CH_CTRL_SAMPEX = 1u << 12;       // arbitrary wave point by point
constexpr uint16_t DRV_CH_CTRL_DDS_RESET = 1u << 13;    // set, then cleared: restarts the DDS phase accumulator

// Register 7, relay latch.
constexpr uint16_t DRV_RELAY_LATCH = 1u << 0;

// The relay word's fixed bits, per series (switch 0: the shared external
// input to the digital trigger path; 1: counter coupling; 2: counter HFR).
constexpr uint16_t DRV_RELAY_MIREL_SWITCH[3] = {1u << 6, 1u << 14, 1u << 15};
constexpr uint16_t DRV_RELAY_TOVAN_SWITCH[3] = {1u << 1, 1u << 15, 1u << 7};

// Register 158, output control.
constexpr uint16_t DRV_OUTPUT_CTRL_OVERLOAD_MASKED = 1u << 4;

// Pulse control register (196 / 212).
constexpr uint16_t DRV_PULSE_CTRL_MODE = 1u << 15;

// The registers of one channel.
struct drv_ch_regs_t {
    int ctrl;            // 36 / 68, channel control
    int dds_word[3];     // 32, 33, 34 / 64, 65, 66: carrier DDS word, low, middle, high 16 bits
    int phase;           // 35 / 67: carrier phase word
    int adder_dac;       // 132 / 134: offset-adder DAC, signed
    int pulse_ctrl;      // 196 / 212: pulse generator control
    int pulse_width[2];  // 197, 198 / 213, 214: width, low / high half
    int pulse_rise[2];   // 199, 200 / 215, 216: rise time, low / high half
    int pulse_fall[2];   // 201, 202 / 217, 218: fall time, low / high half
    int noise_band[2];   // 242, 243 / 244, 245: noise bandwidth code, low / high half
    uint16_t polarity_bit;       // in register 80, set = inverted
    uint16_t output_switch_bit;  // in register 158
    uint16_t noise_bit;          // in register 241
};

inline const drv_ch_regs_t& drv_ch_regs(int ch)
{
    static const drv_ch_regs_t regs[2] = {
        {36, {32, 33, 34}, 35, 132, 196, {197, 198}, {199, 200}, {201, 202}, {242, 243},
         1u << 3, 1u << 0, 1u << 0},
        {68, {64, 65, 66}, 67, 134, 212, {213, 214}, {215, 216}, {217, 218}, {244, 245},
         1u << 2, 1u << 1, 1u << 1},
    };
    return regs[ch == 0 ? 0 : 1];
}

// Wave memories: samples travel as 16-bit little-endian words in DMA
// transfers of at most this many bytes.
constexpr int DRV_DMA_TRANSFER_BYTES = 4096;

// --- Modulation -------------------------------------------------------------
// Modulation control register (40 / 72).
constexpr int DRV_REG_MOD_CTRL[2] = {40, 72};
constexpr uint16_t DRV_MOD_CTRL_TYPE_MASK = 0x3Fu;  // bits 0-5, the type code below
constexpr uint16_t DRV_MOD_TYPE_CODE_DSB_AM = 1;
constexpr uint16_t DRV_MOD_TYPE_CODE_AM = 2;
constexpr uint16_t DRV_MOD_TYPE_CODE_FM = 4;
constexpr uint16_t DRV_MOD_TYPE_CODE_PM = 8;  // also PSK, with the PSK path bit
constexpr uint16_t DRV_MOD_TYPE_CODE_FSK = 16;
constexpr uint16_t DRV_MOD_TYPE_CODE_PWM = 32;
constexpr uint16_t DRV_MOD_CTRL_ASK = 1u << 6;        // amplitude keying, type bits clear
constexpr uint16_t DRV_MOD_CTRL_PSK_POLARITY = 1u << 7;
constexpr uint16_t DRV_MOD_CTRL_ASK_KEY_SOURCE_MASK = 3u << 8;  // 0 external input, 2 internal key
constexpr int DRV_MOD_CTRL_ASK_KEY_SOURCE_SHIFT = 8;
constexpr uint16_t DRV_MOD_CTRL_ROUTING_MASK = 3u << 10;  // external input: 1 key input, 2 analogue input
constexpr int DRV_MOD_CTRL_ROUTING_SHIFT = 10;
constexpr uint16_t DRV_MOD_ROUTING_KEY = 1;      // ASK and FSK take the input as a key
constexpr uint16_t DRV_MOD_ROUTING_ANALOGUE = 2; // the other types take it as the modulating signal
constexpr uint16_t DRV_MOD_CTRL_PSK_PATH = 1u << 12;  // the PM words key the phase (PSK)
constexpr uint16_t DRV_MOD_CTRL_EXTERNAL = 1u << 15;

// Modulating-frequency DDS word (26, 28, 30 / 58, 60, 62): low 16, middle
// 16, top 13 bits of a 45-bit accumulator increment. The modulating DDS runs
// from the FPGA clock, on the FM path from a quarter of it.
constexpr int DRV_REG_MOD_FRQ[2][3] = {{26, 28, 30}, {58, 60, 62}};
constexpr int DRV_MOD_FRQ_WORD_BITS = 45;
constexpr int DRV_MOD_FRQ_FM_CLOCK_DIVIDER = 4;

// Depth or deviation word (224-226 / 232-234), 48 bits, low half first:
// AM and DSB-AM depth 32768 per 100 %; FM deviation as a carrier DDS word;
// PM deviation 65536 per 360 degrees; PWM width deviation in 1/256 ticks of
// the FPGA clock.
constexpr int DRV_REG_MOD_DEPTH[2][3] = {{224, 225, 226}, {232, 233, 234}};
constexpr double DRV_MOD_AM_DEPTH_PER_100 = 32768.0;
constexpr double DRV_MOD_PM_WORD_PER_TURN = 65536.0;
constexpr double DRV_MOD_PWM_TICK_FRACTIONS = 256.0;
// FSK hop frequency (227-229 / 235-237): a carrier DDS word.
constexpr int DRV_REG_MOD_HOP[2][3] = {{227, 228, 229}, {235, 236, 237}};
// PSK phase word (230, 231 / 238, 239): written by the PM-deviation routine
// with half the phase while the PSK path is chosen.
constexpr int DRV_REG_MOD_PSK_PHASE[2][2] = {{230, 231}, {238, 239}};

// The modulating wave memory: 16384 points; a wave of n points is taken at
// sample floor(i * n / 16384), so a wave of 16384 points lands unchanged.
// Its samples are not rescaled to the DAC width.
constexpr int DRV_MOD_WAVE_POINTS = 16384;
// Sync output and wave combine: register 82's sync bits, register 86's
// channel bits and the full scale of register 88 (scale 1.0).
constexpr uint16_t DRV_ROUTING_SYNC_DISABLED = 1u << 1;
constexpr uint16_t DRV_ROUTING_SYNC_CH = 1u << 3;
constexpr uint16_t DRV_COMBINE_CH1 = 1u << 0;
constexpr uint16_t DRV_COMBINE_CH2 = 1u << 1;
constexpr double DRV_COMBINE_SCALE_FULL = 65535.0;
// Output overload protection: the tripped channel in register 31 and the
// detection window, a pair of 16-bit limits per channel.
constexpr uint16_t DRV_OVERLOAD_STATUS_CH1 = 1u << 4;
constexpr uint16_t DRV_OVERLOAD_STATUS_CH2 = 1u << 2;
constexpr int DRV_REG_OVERLOAD_WINDOW[2][2] = {{128, 130}, {136, 138}};  // low, high limit
constexpr uint16_t DRV_OVERLOAD_WINDOW_WIDE[2] = {0x5DDD, 0xA222};
constexpr uint16_t DRV_OVERLOAD_WINDOW_NARROW[2] = {0x2222, 0xDDDD};
// The overload input's GPIO line.
constexpr int DRV_OVERLOAD_GPIO = 117;
// --- Frequency counter and reference clock ---------------------------------
enum : int {
    DRV_REG_COUNTER_RESTART = 112,       // bit 0: written 0, then 1, starts a measurement
    DRV_REG_COUNTER_PERIODS_LOW = 113,   // input periods counted, low / high half (low 27 bits used)
    DRV_REG_COUNTER_PERIODS_HIGH = 115,
    DRV_REG_COUNTER_GATE_LOW = 114,      // gate result in hertz, signed 32 bits: low / high half
    DRV_REG_COUNTER_GATE_HIGH = 116,
    DRV_REG_COUNTER_READY = 118,
    DRV_REG_COUNTER_TICKS_LOW = 120,     // 150 MHz ticks over the periods counted: low / high
    DRV_REG_COUNTER_TICKS_HIGH = 122,
    DRV_REG_COUNTER_PWIDTH_LOW = 124,    // 150 MHz ticks of the positive width over them: low / high
    DRV_REG_COUNTER_PWIDTH_HIGH = 126,
    DRV_REG_COUNTER_TRIG_LEVEL = 140,    // trigger-level DAC code
    DRV_REG_COUNTER_TRIG_READ_MIREL = 51,  // where the smaller series reads the code back
};

// Register 118, counter ready.
constexpr uint16_t DRV_COUNTER_GATE_READY = 1u << 0;
constexpr uint16_t DRV_COUNTER_PERIOD_READY = 1u << 1;
// Registers 113 / 115: the period count's width.
constexpr uint32_t DRV_COUNTER_PERIODS_MASK = (1u << 27) - 1;

// Register 4, reference clock.
constexpr uint16_t DRV_CLOCK_PLL_RESET = 1u << 0;     // pulsed after a change of reference
constexpr uint16_t DRV_CLOCK_REF_SELECT = 1u << 1;    // smaller series: 1 external reference
constexpr uint16_t DRV_CLOCK_LOCKED = 1u << 4;        // read: the PLL has locked
constexpr uint16_t DRV_CLOCK_EXT_SELECTED = 1u << 8;  // follows the stored source (1 EXT)

// The reference relay in the relay word (set: external reference), both series.
constexpr uint16_t DRV_RELAY_MIREL_REFERENCE = 1u << 13;
constexpr uint16_t DRV_RELAY_TOVAN_REFERENCE = 1u << 13;

// Register 158, output control: the two output switches.
constexpr uint16_t DRV_OUTPUT_CTRL_SWITCHES = (1u << 0) | (1u << 1);
// --- The DAC's serial port (AD9122 behind the FPGA) --------------------------
// A write to the command register runs one serial transfer: bits 0-6 name
// the chip register, bit 15 makes it a read. A write sends the low byte of
// the data register; a read leaves the chip register's byte in the read
// register.
enum : int {
    DRV_REG_DAC_SPI_CMD = 250,
    DRV_REG_DAC_SPI_DATA = 251,
    DRV_REG_DAC_SPI_READ = 252,
};
constexpr uint16_t DRV_DAC_SPI_READ = 1u << 15;
constexpr uint16_t DRV_DAC_SPI_ADDR_MASK = 0x7F;
// AD9122 registers: the software reset (0x00 bit 5), the FIFO's soft-align
// request (0x18 bit 1) and its level (0x19, a thermometer code that reads
// 0x0F when the FIFO is half full: aligned).
constexpr int AD9122_REG_COMM = 0x00;
constexpr uint8_t AD9122_SOFT_RESET = 1u << 5;
constexpr int AD9122_REG_FIFO_STATUS1 = 0x18;
constexpr uint8_t AD9122_FIFO_SOFT_ALIGN = 1u << 1;
constexpr int AD9122_REG_FIFO_LEVEL = 0x19;
constexpr uint8_t AD9122_FIFO_ALIGNED = 0x0F;
// --- Serial flash behind the FPGA (raw flash service, calibration records) ---
// 512 KiB in eight blocks of 64 KiB. Writing 1 to a block's erase register
// (15, 17, ... 29 for blocks 0 to 7) starts its erase; the status register's
// busy bit stays set until the erase is done. A program or read command
// moves one piece of at most the attribute registers' size at the address
// of registers 186/187: a program takes the bytes written to the data port
// since the command register was cleared; a read fills the data port, which
// then answers them in order. The data port carries two bytes per word, the
// lower address in the low byte.
enum : int {
    DRV_REG_FLASH_ERASE_FIRST = 15,  // block b: 15 + 2b
    DRV_REG_FLASH_CMD = 184,         // 0 clears the command and the data port
    DRV_REG_FLASH_STATUS = 185,
    DRV_REG_FLASH_ADDR_LOW = 186,
    DRV_REG_FLASH_ADDR_HIGH = 187,
    DRV_REG_FLASH_COUNT = 188,       // bytes of the piece
    DRV_REG_FLASH_DATA = 189,
    DRV_REG_FLASH_MAX_READ = 190,    // read: the largest read piece, bytes
    DRV_REG_FLASH_MAX_WRITE = 191,   // read: the largest program piece, bytes
};
constexpr uint16_t DRV_FLASH_CMD_PROGRAM = 1;
constexpr uint16_t DRV_FLASH_CMD_READ = 2;
constexpr uint16_t DRV_FLASH_STATUS_BUSY = 1u << 0;
constexpr int DRV_FLASH_SIZE = 512 * 1024;
constexpr int DRV_FLASH_BLOCK_SIZE = 64 * 1024;
constexpr int DRV_FLASH_BLOCKS = 8;
constexpr int DRV_FLASH_PIECE_BYTES = 256;
// --- Triggers (sweep and burst) --------------------------------------------
// Trigger source codes in bits 4-5 of the channel control register.
constexpr int DRV_TRIGGER_SOURCE_SHIFT = 4;
constexpr uint16_t DRV_TRIGGER_CODE_EXT = 0;
constexpr uint16_t DRV_TRIGGER_CODE_MAN = 1;
constexpr uint16_t DRV_TRIGGER_CODE_INT = 2;
// Register 82: the unit's one trigger output (bit 0 set: off; bit 2: the
// channel that holds it) and the external input's path (bit 4), cleared by
// the internal and external trigger sources.
constexpr uint16_t DRV_ROUTING_TRIG_OUT_OFF = 1u << 0;
constexpr uint16_t DRV_ROUTING_TRIG_OUT_CH = 1u << 2;
constexpr uint16_t DRV_ROUTING_EXT_INPUT_PATH = 1u << 4;
// Register 84, manual trigger: written 0, then the code (bit 0 channel 1,
// bit 1 channel 2, both for both; the smaller series always 1 for its one
// channel).
constexpr uint16_t DRV_MANUAL_TRIGGER_CH1 = 1u << 0;
constexpr uint16_t DRV_MANUAL_TRIGGER_CH2 = 1u << 1;
constexpr uint16_t DRV_MANUAL_TRIGGER_BOTH = DRV_MANUAL_TRIGGER_CH1 | DRV_MANUAL_TRIGGER_CH2;
// --- Burst ------------------------------------------------------------------
// The run-mode field of the channel control register (bits 6-7), latched by
// a 0-1-0 strobe of bit 8: 0 continuous, 1 N-cycle burst, 2 gated burst,
// 3 infinite burst. The trigger-source field holds the codes above. The
// burst rate travels in the modulating-frequency word, the built-in sine in
// the modulating memory.
constexpr int DRV_BURST_RUN_MODE_SHIFT = 6;
constexpr uint16_t DRV_BURST_RUN_CONTINUOUS = 0;
constexpr uint16_t DRV_BURST_RUN_NCYCLE = 1;
constexpr uint16_t DRV_BURST_RUN_GATED = 2;
constexpr uint16_t DRV_BURST_RUN_INFINITE = 3;
// Start address in the carrier's table (16384 points per turn) and the
// register cleared beside it.
constexpr int DRV_REG_BURST_START_ADDR[2] = {22, 54};
constexpr int DRV_REG_BURST_START_CLEAR[2] = {57, 59};
constexpr int DRV_BURST_START_POINTS = 16384;
constexpr uint16_t DRV_BURST_START_ADDR_MASK = 0x3FFF;
// Cycle count, 32 bits: low and high half.
constexpr int DRV_REG_BURST_CYCLES[2][2] = {{46, 42}, {78, 74}};
// Trigger delay beyond the fixed minimum, signed 32-bit ticks of the
// 150 MHz FPGA clock: low and high half.
constexpr int DRV_REG_BURST_DELAY[2][2] = {{160, 162}, {176, 178}};
// --- Calibration hardware ----------------------------------------------------
// Feedback ADC: bit 15 set while a conversion is ready; the word in the low
// bits (12 on the smaller series, 14 on the larger).
constexpr int DRV_REG_FB_ADC = 98;
constexpr uint16_t DRV_FB_ADC_READY = 1u << 15;
// Wave-DAC offset correction, signed, per channel.
constexpr int DRV_REG_DAC_DELTA[2] = {44, 76};
// Smaller series: the square comparator level, level x 10922, signed.
constexpr int DRV_REG_SQUARE_LEVEL[2] = {49, 51};
// Larger series: the reference-oscillator trim DAC.
constexpr int DRV_REG_TIME_BASE_DAC = 144;
// Smaller series: the sine and square path relays of the relay word,
// {sine, square} of channel 1, then of channel 2.
constexpr uint16_t DRV_RELAY_MIREL_PATHS[4] = {0x100, 0x200, 0x01, 0x02};
// --- Sweep ------------------------------------------------------------------
// The sweep runs on the FM path (type code 4 in 40 / 72): its rate is the
// modulating-frequency word, half its span the FM deviation word. Its
// profile is a table of 4096 int16 points, not rescaled to the DAC width:
// while the profile bit of the channel control register is set, the first
// memory's load strobe (bit 1) and the DMA after it fill the profile table,
// and the carrier's wave table stays as it is.
constexpr int DRV_SWEEP_PROFILE_POINTS = 4096;
constexpr uint16_t DRV_CH_CTRL_SWEEP_PROFILE = 1u << 14;
// --- Amplitude path and calibration outputs -----------------------------------
// Multiplier control, signed: volt x 32767 / 3 (the driver takes -1 ... 1 V).
constexpr int DRV_REG_MULTIPLIER[2] = {37, 39};
// Control DAC code.
constexpr int DRV_REG_CTL_DAC[2] = {41, 43};
// Offset-adder DAC code, signed.
constexpr int DRV_REG_ADDER_DAC[2] = {132, 134};
// Extra digital attenuation: the channel's bit in register 158 switches it
// in, the word says how much (1: -10 dB, 2: -20 dB).
constexpr uint16_t DRV_OUTPUT_CTRL_EXTRA_ATTEN[2] = {1u << 2, 1u << 3};
constexpr int DRV_REG_EXTRA_ATTEN_WORD[2] = {47, 79};
constexpr uint16_t DRV_EXTRA_ATTEN_10DB = 1;
constexpr uint16_t DRV_EXTRA_ATTEN_20DB = 2;
// Frequency-response table: any write to the address register sets the
// channel's table address back to 0; each write to the table register
// stores one word and moves the address on.
constexpr int DRV_REG_FREQ_RESP_TABLE[2] = {104, 91};
constexpr int DRV_REG_FREQ_RESP_ADDR_RESET[2] = {105, 92};
constexpr int DRV_FREQ_RESP_TABLE_WORDS = 410;
// The 74HC4051 in front of the feedback ADC: bits 0-2 the input, bit 3
// enables it.
constexpr int DRV_REG_HC4051 = 100;
constexpr uint16_t DRV_HC4051_INPUT_MASK = 0x7;
constexpr uint16_t DRV_HC4051_ENABLE = 1u << 3;
// Coarse amplitude stages in the relay word, stage 1 first. The smaller
// series puts channel 2's stages at masks 8, 4, 16 of the low byte and
// channel 1's at the same masks of the high byte; the larger series has
// four stages, channel 1 at 4, 8, 16, 32 and channel 2 at those masks x 64.
constexpr int DRV_MIREL_STAGES = 3;
constexpr int DRV_TOVAN_STAGES = 4;
constexpr uint16_t DRV_RELAY_MIREL_STAGES[2][DRV_MIREL_STAGES] = {{8u << 8, 4u << 8, 16u << 8}, {8, 4, 16}};
constexpr uint16_t DRV_RELAY_TOVAN_STAGES[2][DRV_TOVAN_STAGES] = {{4, 8, 16, 32}, {4u << 6, 8u << 6, 16u << 6, 32u << 6}};
// The DC path relay of each channel (set: the output takes the adder's DC
// level alone), in the relay word.
constexpr uint16_t DRV_RELAY_MIREL_DC_PATH[2] = {1u << 7, 1u << 5};
constexpr uint16_t DRV_RELAY_TOVAN_DC_PATH[2] = {1u << 0, 1u << 6};
