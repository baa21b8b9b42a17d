// Stand-in: the CSV and DAT converters of the root; they hold nothing.
#pragma once

class cfg_outside_file_instance_t {};
