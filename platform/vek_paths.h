// Where the instrument keeps its files, as the instrument names them. The
// platform seam (plat_product_path) maps these paths onto the machine it
// runs on; callers pass them as they are.
#pragma once

// The install folder, with its trailing '/'.
#define VEK_INSTALL_DIR "/usr/bin/valdora/"
// The mount point of the USB stick.
#define VEK_USB_MOUNT VEK_INSTALL_DIR "usr/mass_storage/U-disk0"
