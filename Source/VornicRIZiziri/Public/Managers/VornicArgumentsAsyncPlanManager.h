// Work that a protocol launch asks for and that needs a signed-in user: the manager waits for the
// right login event, then opens the scheduled session the launch named. The scheduled-session flow
// also comes here when it finds nobody signed in.
#pragma once

#include "CoreMinimal.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "VornicArgumentsAsyncPlanManager.generated.h"

class UVornicLoginManager;

UCLASS()
class VORNICRIZIZIRI_API UVornicArgumentsAsyncPlanManager : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;

	void OnPostParsingLaunchData();
	// Binds the handler that the launch values ask for.
	void Plan();
	// Opens the scheduled session after the next login (each call adds one binding).
	void PlanLoginThenScheduledSession(const FString& ScheduleId);

	void OnLogin_Schedule(bool bSuccess, FString ScheduleId);
	void OnLogin_CheckLogin_Schedule(bool bSuccess, FString ScheduleId);
	// Drops every binding of this manager.
	void OnLogout();

	// Bindings on the login and auto-login-failed events, for diagnostics and tests.
	int32 NumLoginBindings() const { return LoginBindings.Num(); }
	int32 NumAutoLoginFailedBindings() const { return AutoLoginFailedBindings.Num(); }

private:
	UVornicLoginManager* GetLoginManager() const;
	void RemoveLoginBindings();

	TArray<FDelegateHandle> LoginBindings;
	TArray<FDelegateHandle> AutoLoginFailedBindings;
};
