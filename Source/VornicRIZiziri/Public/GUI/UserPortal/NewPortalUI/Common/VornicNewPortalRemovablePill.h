// One contact or group of a share list: an initial in a round avatar, the name, and a red "x" that
// removes it (shown while the pointer is over the pill, always on mobile platforms).
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicNewPortalRemovablePill.generated.h"

class UButton;
class UTextBlock;
class UVornicNewPortalIconButton;

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalRemovablePill : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	void SetContact(const FString& Name, bool bInIsGroup);
	void ApplyContact();

	FSimpleMulticastDelegate OnRemove;
	FString ContactName;
	bool bIsGroup = false;

	UPROPERTY(Transient)
	UButton* RootButton = nullptr;
	UPROPERTY(Transient)
	UTextBlock* InitialText = nullptr;
	UPROPERTY(Transient)
	UTextBlock* NameText = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalIconButton* RemoveButton = nullptr;

	UFUNCTION()
	void HandleHovered();
	UFUNCTION()
	void HandleUnhovered();

protected:
	void BuildLayout() override;
};
