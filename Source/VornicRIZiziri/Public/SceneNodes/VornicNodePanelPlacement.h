// The node panel placement shared by the variable writer, surveillance camera and web browser nodes:
// the panel lies flat on the node (its X axis along the node's Z, Y along X, Z along Y), spans the
// node's world scale, and its page is laid out at 1000 pixels on its longer side.
#pragma once

#include "CoreMinimal.h"
#include "Engine/EngineTypes.h"

class AActor;
class UClass;
class USceneComponent;
class UWidgetComponent;

namespace VornicNodePanelPlacement
{
	// The panel root's world transform for a node root's world transform: scale 0.001, the fixed
	// turn (pitch 90, yaw 0, roll 90), then the node's frame.
	VORNICRIZIZIRI_API FTransform PanelWorldTransform(const FTransform& NodeWorld);
	// The draw size for the panel root's world scale along Y and Z: the longer side 1000 pixels, the
	// other in proportion (rounded down); 1000 x 1000 when either scale is below 1e-8.
	VORNICRIZIZIRI_API FVector2D DrawSizeFor(double ScaleY, double ScaleZ);
	// Makes the panel root movable when needed and gives it the node's panel transform.
	VORNICRIZIZIRI_API void PlacePanelRoot(USceneComponent& PanelRoot, const FTransform& NodeWorld);
	// The node's world transform no longer equals the one of the last placement (tolerance 1e-4,
	// a rotation equal to its negation).
	VORNICRIZIZIRI_API bool HasMoved(const FTransform& NodeWorld, const FTransform& PlacedTransform);
	// A newly spawned panel on its node: scale 0.001, snapped to the node without its scale, with
	// the node root's mobility.
	VORNICRIZIZIRI_API void AttachPanelToNode(AActor& Panel, AActor& Node, EComponentMobility::Type NodeMobility);
	// Spawns a panel of the class on the node's machine (owned by the first player controller when
	// it is the viewer's) and attaches it; null on a dedicated server or when the spawn fails.
	VORNICRIZIZIRI_API AActor* SpawnPanelOnNode(AActor& Node, UClass* PanelClass, EComponentMobility::Type NodeMobility);
	// Places a panel that shows one widget: the panel root at the node's panel transform, the
	// widget's draw size for the panel's scale (changed only when it differs), and the root scaled
	// so that the drawn page spans the node (a side of no pixels keeps its scale). A static panel
	// root is made movable for the placement and, with bStaticAgain, static again at its end.
	// Returns the draw size, zero without a widget.
	VORNICRIZIZIRI_API FVector2D PlaceFlatPanel(USceneComponent& PanelRoot, UWidgetComponent* Widget, const FTransform& NodeWorld, bool bStaticAgain = false);
}
