#pragma once

// The shared display components, in one include for pages.
#include "theme/icons/orvy_icon.h"
#include "widgets/components/orvy_card.h"
#include "widgets/components/orvy_divider.h"
#include "widgets/components/orvy_field_row.h"
#include "widgets/components/orvy_hint.h"
#include "widgets/components/orvy_message.h"
#include "widgets/components/orvy_metric.h"
#include "widgets/components/orvy_page_header.h"
#include "widgets/components/orvy_pill.h"
#include "widgets/components/orvy_section_title.h"
#include "widgets/components/orvy_text.h"
#include "widgets/orvy_buttons.h"
