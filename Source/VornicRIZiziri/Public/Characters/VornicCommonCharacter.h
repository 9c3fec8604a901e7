// The base of the viewer's user characters: its view, interaction mode and scene-building target,
// and the server calls through which a user's grips and spoken words reach the scene logic.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicCharacterInterface.h"
#include "Data/VornicGUID.h"
#include "GameFramework/Character.h"
#include "SceneNodes/VornicTransformNode.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicCommonCharacter.generated.h"

class AVornicCommonCharacter;
class AVornicController;
class AVornicPlayerState;
class AVornicViewerGameState;
class UCameraComponent;

// The character and whether it flies now.
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicFlyChanged, AVornicCommonCharacter*, bool);

UCLASS()
class VORNICRIZIZIRI_API AVornicCommonCharacter : public ACharacter, public IVornicCharacterInterface
{
	GENERATED_BODY()

public:
	AVornicCommonCharacter();

	// Tells the game instance whether the scene defines voice commands; a controller of the
	// viewer hears that its character is ready.
	void BeginPlay() override;
	void PossessedBy(AController* NewController) override;

	// The user's eye and the arm it hangs on.
	UPROPERTY()
	UCameraComponent* CameraComponent = nullptr;
	UPROPERTY()
	USceneComponent* CameraSpringArmComponent = nullptr;
	bool IsFlying() const { return bFlying; }
	// Starts or ends flying; the fly-changed event hears of a change.
	void SetFlying(bool bInFlying);
	FVornicFlyChanged OnFlyChanged;
	// Sets the movement's gravity scale to 1 or 0, here and on the server.
	void EnableGravity(bool bEnable);
	UFUNCTION(Server, Reliable)
	void Server_EnableGravity(bool bEnable);

	void GetView(FVector& OutLocation, FRotator& OutRotation) const override;
	void SetInteractionMode(EInteractionMode Mode) override { InteractionMode = Mode; }
	EInteractionMode GetInteractionMode() const { return InteractionMode; }
	void SetSceneBuildTarget(AVornicTransformNode* Node, const FVornicSetTargetInfo& Info) override;
	AVornicTransformNode* GetSceneBuildTarget() const { return SceneBuildTarget.Get(); }
	const FVornicSetTargetInfo& GetSceneBuildTargetInfo() const { return SceneBuildTargetInfo; }

	// The character's viewer controller and player state; null when they are not the viewer's.
	AVornicController* GetSimController() const override;
	AVornicPlayerState* GetVornicPlayerState() const;

	// The phrases of the scene's active voice commands, by command, that recognised speech is
	// checked against.
	TMultiMap<FVornicGUID, FString> GetCheckSentences() const;

	// Grips: the generic grip raises the game state's any-grip event, the hands only their own.
	UFUNCTION(Server, Reliable)
	void Server_OnGripPressed();
	UFUNCTION(Server, Reliable)
	void Server_OnGripLeftPressed();
	UFUNCTION(Server, Reliable)
	void Server_OnGripRightPressed();
	UFUNCTION(Server, Reliable)
	void Server_OnGripReleased();
	UFUNCTION(Server, Reliable)
	void Server_OnGripLeftReleased();
	UFUNCTION(Server, Reliable)
	void Server_OnGripRightReleased();

	// Speech: the user the scene logic hears is always this character's own controller.
	UFUNCTION(Server, Reliable)
	void Server_OnSentenceRecognized(FVornicGUID CommandID, AVornicController* User);
	UFUNCTION(Server, Reliable)
	void Server_OnAnyVoiceRecognized(const FString& Sentence, AVornicController* User);

private:
	AVornicViewerGameState* GetViewerGameState() const;
	bool bFlying = false;

	EInteractionMode InteractionMode = EInteractionMode::None;
	TWeakObjectPtr<AVornicTransformNode> SceneBuildTarget;
	FVornicSetTargetInfo SceneBuildTargetInfo;
};
