// The user's notifications; pauses while the application is in the background.
#pragma once

#include "CoreMinimal.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "VornicNotificationManager.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicNotificationManager : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;
	bool IsInBackground() const { return bInBackground; }

private:
	void OnAppEnterBackground();
	void OnAppEnteredForeground();

	bool bInBackground = false;
};
