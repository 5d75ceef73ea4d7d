#pragma once

// The controls Qt Widgets lacks, in one include for pages.
#include "widgets/controls/orvy_dialog.h"
#include "widgets/controls/orvy_network_image.h"
#include "widgets/controls/orvy_pull_to_refresh.h"
#include "widgets/controls/orvy_segmented_buttons.h"
#include "widgets/controls/orvy_spinner.h"
#include "widgets/controls/orvy_switch.h"
#include "widgets/controls/orvy_toast.h"
#include "widgets/controls/orvy_wrap_layout.h"
#include "widgets/orvy_progress.h"
