#pragma once

// The controls Qt Widgets lacks, in one include for pages.
#include "theme/controls/orvy_dialog.h"
#include "theme/controls/orvy_network_image.h"
#include "theme/controls/orvy_pull_to_refresh.h"
#include "theme/controls/orvy_segmented_buttons.h"
#include "theme/controls/orvy_spinner.h"
#include "theme/controls/orvy_switch.h"
#include "theme/controls/orvy_toast.h"
#include "theme/controls/orvy_wrap_layout.h"
#include "theme/orvy_progress.h"
