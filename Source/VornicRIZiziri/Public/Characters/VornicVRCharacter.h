// The head-mounted-display character and its hands: the capsule follows the headset, and the
// hands' tracked parts touching scene nodes or the other hand reach the scene logic through server
// calls raised on the server's game state.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicCommonCharacter.h"
#include "GameFramework/Actor.h"
#include "VornicVRCharacter.generated.h"

class AVornicTransformNode;

UCLASS()
class VORNICRIZIZIRI_API AVornicVRCharacter : public AVornicCommonCharacter
{
	GENERATED_BODY()

public:
	// Aligns the capsule with the headset, in the character's tracked mode only. This build has no
	// head-mounted display to track, so the capsule keeps its place.
	virtual void SnapCapsuleToHMD() {}
};

// A hand of the VR character (its owner).
UCLASS()
class VORNICRIZIZIRI_API AVornicVRActor : public AActor
{
	GENERATED_BODY()

public:
	// Each raises the game state's matching hand event with the hand parts (one bit each of the
	// hand-parts mask), the node where one is touched, and the owning character's player; nothing
	// when the owner is no VR character or the game state is not the viewer's.
	UFUNCTION(Server, Reliable)
	void Server_OnHandOverlapBegin(uint64 Part, AVornicTransformNode* Node);
	UFUNCTION(Server, Reliable)
	void Server_OnHandOverlapEnd(uint64 Part, AVornicTransformNode* Node);
	UFUNCTION(Server, Reliable)
	void Server_OnHandOverlapHandBegin(uint64 PartA, uint64 PartB);
	UFUNCTION(Server, Reliable)
	void Server_OnHandOverlapHandEnd(uint64 PartA, uint64 PartB);

private:
	AVornicVRCharacter* GetVRCharacter() const;
};
