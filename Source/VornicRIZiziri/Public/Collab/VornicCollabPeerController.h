// The local stand-in controller of a remote room peer: a proxy controller without input, so that
// the rest of the viewer can treat the peer like any user. It carries the peer's relay peer id.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicController.h"
#include "VornicCollabPeerController.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornicCollabPeerController : public AVornicController
{
	GENERATED_BODY()

public:
	AVornicCollabPeerController();

	// A proxy takes no input and turns nothing: its pawn follows the peer's streamed pose.
	void SetupInputComponent() override {}
	void ProcessPlayerInput(const float /*DeltaTime*/, const bool /*bGamePaused*/) override {}
	void UpdateRotation(float /*DeltaTime*/) override {}
	// Only the engine's own steps: the viewer controller's set-up and ticking belong to the local user.
	void BeginPlay() override;
	void Tick(float DeltaSeconds) override;
	// Lets go of the peer's avatar first; the room session destroys the avatar itself.
	void EndPlay(const EEndPlayReason::Type Reason) override;

	// The peer's relay peer id; -1 until it is known.
	int32 CollabPeerId = -1;
};
