#pragma once

#include "http/api_types.h"

namespace orvy::backend {

class AccountService;

// GET /api/user/captcha, POST /api/user/register, POST /api/user/login,
// GET /api/user/me, POST /api/user/signin, POST /api/user/theme and
// POST /api/user/logout. The service must outlive the routes.
void registerAccountRoutes(ApiRoutes &routes, AccountService &service);

} // namespace orvy::backend
