// The scene loading road's pawn: what a player holds while a scene is being opened on the
// standalone road. It carries the scene address and navigation mode of the load, the authorising
// state of a learning launch and the learning errors that end a launch.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicReaderTypes.h"
#include "Engine/TimerHandle.h"
#include "GameFramework/Actor.h"
#include "GameFramework/Pawn.h"
#include "Rest/VornicLMSTypes.h"
#include "System/VornicRIZiziriEnums.h"
#include "VornicLoadingPawn.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornicLoadingPawn : public APawn
{
	GENERATED_BODY()

public:
	AVornicLoadingPawn();
	// A pawn that goes ends its error countdown with it.
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

	void SetUrl(const FString& Url) { SceneUrl = Url; }
	const FString& GetUrl() const { return SceneUrl; }

	// Shows that a learning launch is signing the learner in ("AuthenticatingLesson", progress 1).
	void Standalone_RequestAuth();
	bool IsAuthorising() const { return bAuthorising; }

	// Reports a learning error (an empty message counts as "NetworkError"). In VR the error also
	// counts down: after 10 seconds an xAPI error closes the application and a VR error returns to
	// the models menu; elsewhere the user leaves through the loading screen.
	void ShowLMSError(EVornicLMSError Error, FString Message);
	EVornicLMSError GetReportedError() const { return ReportedError; }
	const FString& GetReportedErrorText() const { return ReportedErrorText; }
	bool IsErrorCountdownRunning() const;

	ENavigationMode NavigationMode = ENavigationMode::eNone;
	// The status text and progress the loading screen shows.
	FString StatusText;
	float Progress = 0.0f;

private:
	void OnxAPIErrorEnded();
	void OnVRErrorEnded();

	FString SceneUrl;
	bool bAuthorising = false;
	EVornicLMSError ReportedError = EVornicLMSError::e_NONE;
	FString ReportedErrorText;
	FTimerHandle ErrorTimer;
};
