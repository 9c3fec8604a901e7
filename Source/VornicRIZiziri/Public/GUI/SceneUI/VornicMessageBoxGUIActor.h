// The in-world message box of a scene node: its title, text and shown state replicate to every
// machine, and the server shows or hides it everywhere.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicMessageBoxGUIActor.generated.h"

class AVornicTransformNode;


USTRUCT()
struct VORNICRIZIZIRI_API FRepMessageBoxProperties
{
	GENERATED_BODY()

	UPROPERTY()
	FString Text;
	UPROPERTY()
	FString Title;
	UPROPERTY()
	bool bShow = false;
};

UCLASS()
class VORNICRIZIZIRI_API AVornicMessageBoxGUIActor : public AActor
{
	GENERATED_BODY()

public:
	AVornicMessageBoxGUIActor();

	// Binds the box to its node and places it at the node.
	void SetMessageBoxOwner(AVornicTransformNode* Node);
	AVornicTransformNode* GetMessageBoxOwner() const;

	// Shows or hides the box on every machine.
	UFUNCTION(NetMulticast, Reliable)
	void Clients_ShowMessageBox(bool bShow);
	// Shows or hides the box here.
	void ShowMessageBox(bool bShow) { bShown = bShow; }
	void ToggleView() { ShowMessageBox(!bShown); }
	bool IsMessageBoxShown() const { return bShown; }

	// Applies the replicated texts and shown state.
	UFUNCTION()
	void OnRep_MessageBoxProperties();

	UPROPERTY(ReplicatedUsing = OnRep_MessageBoxProperties)
	FRepMessageBoxProperties RepProperties;

private:
	TWeakObjectPtr<AVornicTransformNode> OwnerNode;
	bool bShown = false;
};
