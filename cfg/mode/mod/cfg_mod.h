// The eight modulation types of a channel: one object per type, holding the
// type's parameters, checking them against limits that follow the carrier
// (the channel's basic wave) and the limit file, keeping them in the
// settings file and programming the modulation hardware. Only the Config
// task uses them, through the channel's modulation manager.
#pragma once

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "cfg/mode/mod/cfg_mod_xml.h"
#include "cfg/mode/mode_source.h"
#include "cfg/types/cfg_mode_types.h"
#include "core/unit_value.h"

// The name of a type in the settings keys ("AM" ... "PWM"), "" for another id.
const char* cfg_mod_type_name(int type);

class cfg_mod_t {
public:
    // Virtual operations, in slot order.
    // Defaults, limits from the limit file, keys; the type's own extras keep
    // their values.
    virtual void init(int ch, int type);
    virtual void save(const std::string& path);
    // Stores each value found in its domain, without a check of its range
    // and without the hardware.
    virtual void load(const std::string& path);
    // Clamps into the deviation range, stores, updates: 1, -10, -11; -12
    // and nothing stored for a type without a deviation (ASK, FSK, PSK,
    // DSB-AM); -13 for a value that is not a number.
    virtual int set_deviation(unit_value_t value);
    virtual unit_value_t get_deviation();
    // The whole programming of the type (nothing while the channel's output
    // is off or its run mode is not modulation).
    virtual void output(int type, bool load_wave);
    // The values a parameter change can alter.
    virtual void update(int type, bool flag);
    virtual void set_default_deviation();
    virtual double get_max_key_frq();
    virtual double get_min_key_frq();
    virtual double get_min_mod_frq();
    virtual double get_max_mod_frq();
    virtual double get_min_mod_frq_limit();
    virtual double get_max_mod_frq_limit();
    virtual double get_min_deviation();
    virtual double get_max_deviation();

    // Whether the hardware may be programmed now; with the output on and a
    // run mode other than modulation it switches the hardware modulation off.
    bool is_active();
    // Clamps the modulating frequency in place, stores it, updates: 1, -10, -11.
    int set_frq(unit_value_t* value);
    unit_value_t get_frq() const { return frq; }
    void set_source(int source);
    int get_source() const { return mode_source_get(&source); }
    // 1, or -13 for an id outside the built-in map (nothing changes).
    int set_wave_id(int id);
    int get_wave_id() const { return wave_id; }
    // Makes a ".bin" file (any case) the arbitrary modulating wave: a file of
    // the user-wave folder or, copied there first, of the USB stick's root,
    // chosen by its bare name. 1, or 0 with nothing changed.
    int select_wave_file(const std::string& path);
    void set_arb_wave_name(const std::string& name);
    const std::string& get_arb_wave_name() const { return arb_wave_name; }
    int get_build_in_arb_wave() const { return build_in_arb_wave; }
    const std::string& get_mod_wave_file() const { return mod_wave_file; }
    // The samples of the modulating wave file: the driver's result.
    int get_mod_wave_data(std::vector<int16_t>* out);
    int get_type() const { return type; }
    int get_channel() const { return channel; }
    void set_channel(int ch) { channel = ch; }

protected:
    // The carrier: the channel's basic-wave frequency.
    double carrier() const;
    // Sends the hardware calls of the base output / update.
    void send_frequency_and_depth(int type, double modulating);
    bool load_mod_wave_file(const std::string& path);
    // The field of a key of the base (source, arbitrary and modulating
    // wave, frequency, deviation); another key gives the source's.
    cfg_mod_xml_t::field_t key_field(cfg_mod_xml_t::key_t k);
    // The modulating wave file after its name and id were loaded.
    void follow_shape();

    std::map<int, std::string> build_in_wave_map;
    mode_source_t source;
    std::string mod_wave_file;
    std::string arb_wave_name;
    int build_in_arb_wave = 0;
    int wave_id = CFG_MOD_WAVE_SINE;
    unit_value_t frq{100, UNIT_CODE_BASE};
    unit_value_t deviation{100, UNIT_CODE_BASE};
    int type = CFG_MOD_AM;
    cfg_mod_xml_t xml;
    int channel = 0;
    double min_mod_frq_limit = 0.001;
    double max_mod_frq_limit = 0.001;
};

class cfg_mod_am_t : public cfg_mod_t {
public:
    void output(int type, bool load_wave) override;
    double get_min_deviation() override { return 0; }
    double get_max_deviation() override { return 120; }
};

class cfg_mod_fm_t : public cfg_mod_t {
public:
    double get_min_deviation() override { return 0; }
    double get_max_deviation() override;
};

class cfg_mod_pm_t : public cfg_mod_t {
public:
    double get_min_deviation() override { return 0; }
    double get_max_deviation() override { return 360; }
};

class cfg_mod_ask_t : public cfg_mod_t {
public:
    void save(const std::string& path) override;
    void load(const std::string& path) override;
    void output(int type, bool load_wave) override;
    void update(int type, bool flag) override;
    double get_max_key_frq() override;
    double get_min_deviation() override;
    double get_max_deviation() override;

    int set_key_frq(unit_value_t value);
    unit_value_t get_key_frq() const { return key_frq; }

private:
    unit_value_t key_frq{100, UNIT_CODE_BASE};
};

class cfg_mod_fsk_t : public cfg_mod_t {
public:
    void save(const std::string& path) override;
    void load(const std::string& path) override;
    void output(int type, bool load_wave) override;
    void update(int type, bool flag) override;
    double get_max_key_frq() override;
    double get_min_deviation() override;
    double get_max_deviation() override;

    int set_key_frq(unit_value_t* value);
    unit_value_t get_key_frq() const { return key_frq; }
    // Clamped into the carrier wave's frequency range; the read stores the
    // clamped value first.
    int set_jump_frq(unit_value_t* value);
    unit_value_t get_jump_frq();

private:
    unit_value_t key_frq{100, UNIT_CODE_BASE};
    unit_value_t jump_frq{1000000, UNIT_CODE_BASE};
};

class cfg_mod_psk_t : public cfg_mod_t {
public:
    void save(const std::string& path) override;
    void load(const std::string& path) override;
    void output(int type, bool load_wave) override;
    void update(int type, bool flag) override;
    double get_max_key_frq() override;

    int set_key_frq(unit_value_t value);
    unit_value_t get_key_frq() const { return key_frq; }
    // Stored as given; the polarity reaches the hardware at once.
    void set_phase(unit_value_t value);
    unit_value_t get_phase() const { return phase; }
    void set_polarity(int polarity);
    int get_polarity() const { return polarity; }

private:
    unit_value_t phase{180, UNIT_CODE_BASE};
    int polarity = 1;
    unit_value_t key_frq{100, UNIT_CODE_BASE};
};

class cfg_mod_dsb_am_t : public cfg_mod_t {
public:
    void save(const std::string& path) override;
    void load(const std::string& path) override;
    double get_min_deviation() override;
    double get_max_deviation() override;
};

class cfg_mod_pwm_t : public cfg_mod_t {
public:
    cfg_mod_pwm_t() { cfg_mod_pwm_t::set_default_deviation(); }
    void set_default_deviation() override;
    double get_max_mod_frq() override { return get_max_mod_frq_limit(); }
    double get_min_deviation() override { return 0; }
    double get_max_deviation() override;

    // The width deviation as a percentage of the carrier period.
    int set_deviation_duty(double percent);
    unit_value_t get_deviation_duty();
};
