/*
 * Turns one plain start-up step of a dedicated server into a task object for the async task
 * manager. The game mode builds the steps in order and passes each here; MakeServerStartupTask
 * picks a task class by the step's Kind and passes in the fields that kind needs. The result is a
 * raw pointer from new, which the game mode hands straight to its queue.
 */
#include "System/VornicServerStartupTasks.h"

#include "Managers/VornicAsyncTaskManager.h"
#include "Managers/VornicServerTasks.h"
#include "VornicXMPPManager.h"
#include "System/VornicViewerGameMode.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicServerTasks, Log, All);

const TCHAR* FVornicServerStartupTask::KindName(EVornicServerTaskKind Kind)
{
	switch (Kind)
	{
	case EVornicServerTaskKind::ChatLogin:
		return TEXT("chat login");
	case EVornicServerTaskKind::JoinRoom:
		return TEXT("room join");
	case EVornicServerTaskKind::WatchMemory:
		return TEXT("memory watch");
	case EVornicServerTaskKind::RegisterPackage:
		return TEXT("package registration");
	case EVornicServerTaskKind::DownloadPackage:
		return TEXT("package download");
	case EVornicServerTaskKind::LoadPackage:
		return TEXT("package load");
	}
	return TEXT("unknown");
}

FVornicAsyncTask* MakeServerStartupTask(const FVornicServerStartupTask& Step, AVornicViewerGameMode* GameMode)
{
	// The lambdas run later from the queue, when the game mode may already be destroyed; each asks
	// the weak pointer again and does nothing to a mode that is gone.
	const TWeakObjectPtr<AVornicViewerGameMode> WeakMode(GameMode);
	switch (Step.Kind)
	{
	case EVornicServerTaskKind::ChatLogin:
		return new FVornicXMPPLoginTask(FVornicXMPPManager::Get(), Step.User, Step.Password, Step.Resource);
	case EVornicServerTaskKind::JoinRoom:
		return new FVornicXMPPJoinMUCTask(FVornicXMPPManager::Get(), Step.Room);
	case EVornicServerTaskKind::WatchMemory:
		// Runs when the chat login and room join before it have finished: the watch then goes
		// beside the queue for the rest of the server's life.
		return new FVornicTaskGenericCallable([WeakMode, Lobby = Step.Lobby, Server = Step.Server, Limit = Step.MemoryLimit]()
		{
			AVornicViewerGameMode* Mode = WeakMode.Get();
			UVornicAsyncTaskManager* Queue = Mode ? Mode->GetAsyncTaskManager() : nullptr;
			if (Queue == nullptr)
			{
				UE_LOG(LogVornicServerTasks, Warning, TEXT("No task queue: the memory watch does not run"));
				return;
			}
			Queue->AddParallelAsyncTask(new FVornicDedicatedServerWatchMemoryLimitTask(FVornicXMPPManager::Get(), Lobby, Server, Limit));
		});
	case EVornicServerTaskKind::RegisterPackage:
		return new FVornicAddNewVRPackgeTask(Step.PackageGuid);
	case EVornicServerTaskKind::DownloadPackage:
		return new FVornicServerDownloadVRPackgeTask(Step.PackageGuid, Step.Lobby, Step.Server);
	case EVornicServerTaskKind::LoadPackage:
		break;
	}
	// LoadPackage, and a kind with no case above, ends here. The step carries no GUID for it:
	// Server_LoadGUID reads the run data when the task runs.
	return new FVornicTaskGenericCallable([WeakMode]()
	{
		if (AVornicViewerGameMode* Mode = WeakMode.Get())
		{
			Mode->Server_LoadGUID();
		}
	});
}
