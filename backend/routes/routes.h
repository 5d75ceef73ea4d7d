#pragma once

namespace orvy::backend {

class ApiRouter;
class BackendService;

// Each feature's routes, registered by BackendService.
void registerSystemRoutes(ApiRouter &router, BackendService &service); // health, settings, about
void registerModelRoutes(ApiRouter &router, BackendService &service); // library, launch, shell
void registerSourceRoutes(ApiRouter &router, BackendService &service); // sources, remote models
void registerDownloadRoutes(ApiRouter &router, BackendService &service); // download jobs
void registerUpdateRoutes(ApiRouter &router, BackendService &service); // update check, launcher
void registerShareRoutes(ApiRouter &router, BackendService &service); // sharing, sources, export

} // namespace orvy::backend
