// The SCPI error codes the instrument's commands queue, by name. Their
// texts are the error queue's (remote/scpi_status.cpp).
#pragma once

enum : int {
    SCPI_ERR_PARAMETER_NOT_ALLOWED = -108,
    SCPI_ERR_MISSING_PARAMETER = -109,
    SCPI_ERR_UNDEFINED_HEADER = -113,
    SCPI_ERR_INVALID_SUFFIX = -131,
    SCPI_ERR_SUFFIX_NOT_ALLOWED = -138,
    SCPI_ERR_INVALID_BLOCK_DATA = -161,
    SCPI_ERR_DATA_OUT_OF_RANGE = -222,
    SCPI_ERR_TOO_MUCH_DATA = -223,
    SCPI_ERR_ILLEGAL_VALUE = -224,
    SCPI_ERR_CALIBRATION_MEMORY_LOST = -313,
    SCPI_ERR_CONFIGURATION_MEMORY_LOST = -315,
};
