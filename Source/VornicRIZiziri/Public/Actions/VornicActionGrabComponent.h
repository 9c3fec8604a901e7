// The grab action: the node it sits on can be picked up and moved by a user. While it lives the
// node answers grab traces; the user holding it and the move gizmo that moves it are known here.
#pragma once

#include "CoreMinimal.h"
#include "Actions/VornicActionComponent.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicActionGrabComponent.generated.h"

class AVornicMoveTransformActor;
class IVornicCharacterInterface;

UCLASS()
class VORNICRIZIZIRI_API UVornicActionGrabComponent : public UVornicActionComponent
{
	GENERATED_BODY()

public:
	UVornicActionGrabComponent();

	// Start-up makes the node grabbable; the end of the action takes that back.
	void BeginPlay() override;
	void OnComponentDestroyed(bool bDestroyingHierarchy) override;

	// A user holds the node through this action.
	bool IsGrabbingActive() const { return GrabbingCharacter != nullptr; }
	IVornicCharacterInterface* GetGrabbingCharacter() const { return GrabbingCharacter; }
	// Set by the interaction handler while a user holds the node (null when released).
	void SetGrabbingCharacter(IVornicCharacterInterface* Character);
	AVornicMoveTransformActor* GetMoveGizmoActor() const;
	void SetMoveGizmoActor(AVornicMoveTransformActor* Gizmo);

private:
	IVornicCharacterInterface* GrabbingCharacter = nullptr;
	TWeakObjectPtr<AVornicMoveTransformActor> MoveGizmoActor;
};
