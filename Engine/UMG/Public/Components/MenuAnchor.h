// UMenuAnchor: a child (the anchor) that opens a menu placed next to it. The menu's content comes
// from the widget class (made when it opens), or from OnGetMenuContentEvent; open menus are drawn
// over everything and close when a press lands outside them.
#pragma once

#include "CoreMinimal.h"
#include "Components/ContentWidget.h"
#include "Templates/SubclassOf.h"
#include "Types/SlateEnums.h"
#include "UObject/ScriptDelegates.h"
#include "MenuAnchor.generated.h"

class SMenuAnchor;
class UUserWidget;

DECLARE_DYNAMIC_DELEGATE_RetVal(UWidget*, FGetWidget);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnMenuOpenChangedEvent, bool, bIsOpen);

UCLASS()
class UMG_API UMenuAnchor : public UContentWidget
{
	GENERATED_BODY()
public:
	UFUNCTION(BlueprintCallable)
	void ToggleOpen(bool bFocusOnOpen);
	UFUNCTION(BlueprintCallable)
	void Open(bool bFocusMenu);
	UFUNCTION(BlueprintCallable)
	void Close();
	UFUNCTION(BlueprintCallable)
	bool IsOpen() const;
	bool ShouldOpenDueToClick() const;
	void SetPlacement(EMenuPlacement InPlacement);
	void FitInWindow(bool bFit);
	// The widget shown as the menu while it is open (null while closed).
	UWidget* GetMenuWidget() const { return MenuWidget; }
	void SynchronizeProperties() override;
	void ReleaseSlateResources(bool bReleaseChildren) override;

	UPROPERTY(EditAnywhere)
	TSubclassOf<UUserWidget> MenuClass;
	UPROPERTY(EditAnywhere)
	FGetWidget OnGetMenuContentEvent;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<EMenuPlacement> Placement = MenuPlacement_ComboBox;
	UPROPERTY(EditAnywhere)
	bool bFitInWindow = true;
	UPROPERTY(BlueprintAssignable)
	FOnMenuOpenChangedEvent OnMenuOpenChanged;

protected:
	TSharedRef<SWidget> RebuildWidget() override;
	void ClearSlateChildren() override;
	void AddSlateChild(UPanelSlot* InSlot) override;
	// The menu's Slate widget for opening: from the delegate, else a new widget of MenuClass.
	TSharedRef<SWidget> HandleGetMenuContent();

	TSharedPtr<SMenuAnchor> MyMenuAnchor;
	UPROPERTY(Transient)
	UWidget* MenuWidget = nullptr;
};
