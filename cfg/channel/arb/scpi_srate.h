// The arbitrary wave's output mode and sample rate: "C1:SampleRATE" /
// "C2:SampleRATE" MODE,<DDS|SMPX>,VALUE,<rate> and their queries.
#pragma once

void scpi_srate_register();
