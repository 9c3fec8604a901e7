#include "System/VornicServerStartupTasks.h"

#include "Managers/VornicAsyncTaskManager.h"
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

namespace
{
	// A step whose service is not part of this build: it finishes at once without success, so the
	// queue goes on with the next step.
	class FVornicUnavailableServerTask final : public FVornicAsyncTask
	{
	public:
		explicit FVornicUnavailableServerTask(EVornicServerTaskKind InKind) : Kind(InKind) {}
		void Initialize() override
		{
			UE_LOG(LogVornicServerTasks, Warning, TEXT("The %s step is not available in this build"), FVornicServerStartupTask::KindName(Kind));
		}
		bool IsDone() const override { return true; }
		bool WasSuccessful() const override { return false; }
		FString ToString() const override { return FVornicServerStartupTask::KindName(Kind); }

	private:
		EVornicServerTaskKind Kind;
	};
}

FVornicAsyncTask* MakeServerStartupTask(const FVornicServerStartupTask& Step, AVornicViewerGameMode* GameMode)
{
	const TWeakObjectPtr<AVornicViewerGameMode> WeakMode(GameMode);
	switch (Step.Kind)
	{
	case EVornicServerTaskKind::LoadPackage:
		return new FVornicTaskGenericCallable([WeakMode]()
		{
			if (AVornicViewerGameMode* Mode = WeakMode.Get())
			{
				Mode->Server_LoadGUID();
			}
		});
	case EVornicServerTaskKind::WatchMemory:
		return new FVornicTaskGenericCallable([Kind = Step.Kind]()
		{
			// The memory watch runs beside the queue once the chat service is up.
			UE_LOG(LogVornicServerTasks, Warning, TEXT("The %s step is not available in this build"), FVornicServerStartupTask::KindName(Kind));
		});
	default:
		return new FVornicUnavailableServerTask(Step.Kind);
	}
}
