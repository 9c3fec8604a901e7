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

	// The peer's relay peer id; -1 until it is known.
	int32 CollabPeerId = -1;
};
