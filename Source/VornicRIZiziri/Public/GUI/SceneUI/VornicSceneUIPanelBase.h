// The base of the shell's tool panels: the shared frame (a rounded card of bounded height with a
// header holding the upper-case title, a help and a close button, and a rule) and the factories the
// panels build their rows with. In the VR layout the panel is frameless and its header collapses it.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "Components/SlateWrapperTypes.h"
#include "VornicSceneUIPanelBase.generated.h"

class UButton;
class UEditableTextBox;
class UHorizontalBox;
class USizeBox;
class UTextBlock;
class UVerticalBox;
class UVerticalBoxSlot;
class UVornicNewPortalIconButton;
class UVornicNewPortalToggle;

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUIPanelBase : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// The close (or collapse) control was used; the help button was pressed.
	FSimpleMulticastDelegate OnCloseRequested;
	FSimpleMulticastDelegate OnHelpRequested;

	// Set by the root before the tree is built.
	bool bVRLayout = false;
	// Bounds the framed panel's height (the root adjusts it); null in the VR layout.
	UPROPERTY(Transient)
	USizeBox* BodyClamp = nullptr;

	virtual FString PanelTitle() const { return FString(); }

	UTextBlock* GetTitleText() const { return TitleText; }
	UVornicNewPortalIconButton* GetHelpButton() const { return HelpButton; }
	UVornicNewPortalIconButton* GetCloseButton() const { return CloseButton; }
	// The VR header's full-size button that collapses the panel.
	UButton* GetHeaderButton() const { return HeaderButton; }

	// Bound by name to the card's press: every press on the card is the panel's own, so none reaches
	// the 3D view or a popup's scrim beneath.
	UFUNCTION()
	FEventReply HandleCardPressed(FGeometry Geometry, const FPointerEvent& MouseEvent);

	// Row factories for the panels.
	UVerticalBoxSlot* AddRow(UVerticalBox* Box, UWidget* Row, float Gap);
	UVerticalBox* NewPanelScrollBody(UVerticalBox* Column);
	UHorizontalBox* NewToggleRow(const FString& Label, const FName& Id, bool bInitial, TMulticastDelegate<void(FName, bool)>& Event,
		UVornicNewPortalToggle** OutToggle);
	UTextBlock* NewSubHeader(const FString& Text);
	UEditableTextBox* NewPanelField(const FString& Hint);

protected:
	void BuildLayout() override;
	// Adds the panel's content under the header.
	virtual void BuildPanelContent(UVerticalBox* Body) { (void)Body; }

private:
	UVornicNewPortalIconButton* NewHeaderButton(const TCHAR* Name, const FName& Glyph, const FString& Tooltip, FSimpleMulticastDelegate& Raises);

	UPROPERTY(Transient)
	UTextBlock* TitleText = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalIconButton* HelpButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalIconButton* CloseButton = nullptr;
	UPROPERTY(Transient)
	UButton* HeaderButton = nullptr;
};
