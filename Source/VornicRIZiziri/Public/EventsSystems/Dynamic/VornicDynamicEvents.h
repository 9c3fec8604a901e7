// Event nodes of the dynamic event graph that listen to the viewer framework: a user joining the
// running scene, and the recognition of a voice command. Each listens only while enabled.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicDynamicEvents.generated.h"

class AVornicController;
class AVornicViewerGameMode;
class AVornicViewerGameState;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicOnDynamicUserEvent, AVornicController*);

// Fires with the joining user's controller when a user joins the running scene (the world's game
// mode announces it). Made with an outer in the scene's world.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventUserJoined : public UObject
{
	GENERATED_BODY()

public:
	void Enable(bool bEnable);
	bool IsEnabled() const;

	FVornicOnDynamicUserEvent OnUserJoined;

	virtual void BeginDestroy() override;

private:
	void HandleUserJoined(AVornicController* Controller);

	TWeakObjectPtr<AVornicViewerGameMode> BoundGameMode;
	FDelegateHandle Handle;
};

// Fires with the speaking user when its voice command is recognised; while enabled, the command is
// one of the game state's active voice commands. Made with an outer in the scene's world.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventVoiceCommandRecognized : public UObject
{
	GENERATED_BODY()

public:
	void Enable(bool bEnable);
	bool IsEnabled() const;

	UPROPERTY()
	FVornicGUID VoiceCommandGUID;

	FVornicOnDynamicUserEvent OnRecognized;

	virtual void BeginDestroy() override;

private:
	void HandleSentence(FVornicGUID Command, AVornicController* User);

	TWeakObjectPtr<AVornicViewerGameState> BoundGameState;
	FDelegateHandle Handle;
};
