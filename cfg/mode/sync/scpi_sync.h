// The sync output: "C1:SYNC ON|OFF", "C2:SYNC ON|OFF" and their queries.
#pragma once

void scpi_sync_register();
