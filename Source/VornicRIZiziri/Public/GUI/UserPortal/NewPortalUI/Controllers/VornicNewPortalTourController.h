// The portal's first-run tours: the portal tour over the shell, the item tour over the selected
// model's panel and the lobby tour over the collaboration lobby. A poll every half second decides
// when one starts; the replay (About page, console "Vornic.ReplayTour") forgets every seen tour.
#pragma once

#include "CoreMinimal.h"
#include "Engine/TimerHandle.h"
#include "GUI/Tour/VornicTourTypes.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalSubController.h"
#include "VornicNewPortalTourController.generated.h"

class UVornicTourRunner;

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalTourController : public UVornicNewPortalSubController
{
	GENERATED_BODY()

public:
	static const FName ItemTourId;
	static const FName CollabTourId;

	void Shutdown() override;
	void BindRoot(UVornicNewPortalDesktopRoot* Root) override;
	bool HandleSettingChanged(const FString& Name, const FString& Payload) override;
	void OnInit() override;

	void HandleCollabEvent(const FString& Action, const FString& Payload);
	void Poll();
	void StartTour(const FName& TourId, const TArray<FVornicTourStep>& Steps);
	// Every tour counts as unseen again; the portal tour starts at the next quiet poll.
	void ReplayTours();

	TArray<FVornicTourStep> BuildPortalSteps() const;
	TArray<FVornicTourStep> BuildItemSteps() const;
	TArray<FVornicTourStep> BuildCollabSteps() const;

	UVornicTourRunner* GetRunner() const { return Runner; }
	float GetQuietSeconds() const { return QuietSeconds; }

private:
	// The "select an item" action of the launch and item steps.
	TFunction<void()> SelectItemAction() const;

	UPROPERTY(Transient)
	UVornicTourRunner* Runner = nullptr;
	FTimerHandle PollTimer;
	float QuietSeconds = 0.f;
	float LobbyOpenSeconds = 0.f;
	FName ResumeTourId;
	int32 ResumeStep = 0;
	TWeakObjectPtr<UVornicNewPortalDesktopRoot> BoundRoot;
	FDelegateHandle CollabHandle;
};
