#pragma once

namespace orvy::backend {

class ApiRouter;
class LessonReadiness;
class LessonStore;

// /api/lessons: the list, one lesson, its ready check (open to all) and the
// changes (TeacherLocked). Both objects must outlive the router's use of them.
void registerLessonRoutes(ApiRouter &router, LessonStore &store, LessonReadiness &readiness);

} // namespace orvy::backend
