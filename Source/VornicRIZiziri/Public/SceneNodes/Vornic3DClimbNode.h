// A mesh node a desktop user climbs like a ladder. Four overlap boxes are laid out around the node's
// collision box: the climb area (entering puts the desktop character on the ladder, leaving takes it
// off), slabs at the foot and the top, and a slab above the top that lets the character step forward
// off the ladder. The node only switches the character's flags and movement mode; the character's
// own movement does the climbing.
#pragma once

#include "CoreMinimal.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "Vornic3DClimbNode.generated.h"

class UBoxComponent;
class UPrimitiveComponent;
struct FHitResult;

UCLASS()
class VORNICRIZIZIRI_API AVornic3DClimbNode : public AVornic3DObjectNode
{
	GENERATED_BODY()

public:
	AVornic3DClimbNode();

	void BeginPlay() override;
	void SetVisibility(bool bVisible, bool bPropagate) override;
	void SetViewerVisibility(bool bVisible, bool bPropagate, bool bPropagateFlag) override;
	AVornicTransformNode* CopyNode(bool bCopyActions) override;
	// The mesh node's finish, then the areas are laid out around the collision box.
	void FinalizeLoad() override;
	AVornicTransformNode* CreateNodeType() override;

	// Sizes and places the four areas from the collision box; without one they stay as they are.
	void LayoutClimbAreas();

	UFUNCTION()
	void OnClimbBeginOverlap(UPrimitiveComponent* OverlappedComponent, AActor* OtherActor, UPrimitiveComponent* OtherComp,
		int32 OtherBodyIndex, bool bFromSweep, const FHitResult& SweepResult);
	UFUNCTION()
	void OnClimbEndOverlap(UPrimitiveComponent* OverlappedComponent, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex);
	UFUNCTION()
	void OnEndClimbBeginOverlap(UPrimitiveComponent* OverlappedComponent, AActor* OtherActor, UPrimitiveComponent* OtherComp,
		int32 OtherBodyIndex, bool bFromSweep, const FHitResult& SweepResult);
	UFUNCTION()
	void OnEndClimbEndOverlap(UPrimitiveComponent* OverlappedComponent, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex);

	// Entering starts climbing, leaving ends it.
	UPROPERTY()
	UBoxComponent* ClimbArea = nullptr;
	// Slab at the top of the node.
	UPROPERTY()
	UBoxComponent* EndClimbArea = nullptr;
	// Slab at the foot of the node.
	UPROPERTY()
	UBoxComponent* StartClimbArea = nullptr;
	// Slab above the top: while inside, the character may step forward off the ladder.
	UPROPERTY()
	UBoxComponent* DesktopEndClimbArea = nullptr;

	// The last character that entered the climb area was flying and not on a ladder: the node leaves
	// it alone until the next entry.
	bool bIgnoreFlyingCharacter = false;

private:
	// "OverlapAll" for every area when on, "NoCollision" otherwise.
	void SetAreasCollision(bool bOn);
};
