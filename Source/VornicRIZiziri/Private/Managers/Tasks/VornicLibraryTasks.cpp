/*
 * Ends every library task as failed with "Unavailable" as soon as it initializes, after a warning.
 */
#include "Managers/Tasks/VornicLibraryTasks.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicLibraryTasks, Log, All);

void FVornicLibraryTask::Initialize()
{
	UE_LOG(LogVornicLibraryTasks, Warning, TEXT("%s: this build does not reach the web service for it"), *ToString());
	Complete(false, TEXT("Unavailable"));
}
