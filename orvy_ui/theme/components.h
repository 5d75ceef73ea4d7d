#pragma once

// The shared display components, in one include for pages.
#include "theme/components/orvy_card.h"
#include "theme/components/orvy_divider.h"
#include "theme/components/orvy_field_row.h"
#include "theme/components/orvy_hint.h"
#include "theme/components/orvy_message.h"
#include "theme/components/orvy_metric.h"
#include "theme/components/orvy_page_header.h"
#include "theme/components/orvy_pill.h"
#include "theme/components/orvy_section_title.h"
#include "theme/components/orvy_text.h"
#include "theme/icons/orvy_icon.h"
#include "theme/orvy_buttons.h"
