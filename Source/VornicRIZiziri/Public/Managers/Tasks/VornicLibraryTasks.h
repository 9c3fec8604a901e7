// The portal tasks through which the content manager keeps its library in step with the web
// service: the retrieval of library lists, lessons and versions, and the upload and share of an
// item. Each is a serial task of the portal task queue.
#pragma once

#include "Managers/Tasks/VornicAvatarShareTasks.h"
#include "Managers/Tasks/VornicLessonRetrievalTasks.h"
#include "Managers/Tasks/VornicLibraryRetrievalTasks.h"
#include "Managers/Tasks/VornicUploadItemTask.h"
