#pragma once

namespace orvy::backend {

class ApiRouter;
class TeacherLock;

// GET /api/teacher, PUT and DELETE /api/teacher/pin, POST /api/teacher/unlock;
// also makes the lock the guard of every TeacherLocked route. The lock must
// outlive the router's use of it.
void registerTeacherRoutes(ApiRouter &router, TeacherLock &lock);

} // namespace orvy::backend
