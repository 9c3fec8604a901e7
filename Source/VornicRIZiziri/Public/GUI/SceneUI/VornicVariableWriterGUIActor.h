// The text panel of a variable writer node and its widget. The node spawns the panel on every
// machine that renders; the panel is never replicated.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "GUI/VornicGUIActor.h"
#include "GUI/VornicUserWidget.h"
#include "Types/SlateEnums.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicVariableWriterGUIActor.generated.h"

class AVornicController;
class AVornicTransformNode;
class AVornicVariableWriterGUIActor;
class UVornicTextBoxWidget;
class AVornicVariableWriterNode;
class USizeBox;
class UTextBlock;
class UWidgetComponent;

// The writer's text as the panel shows it (the layout "/Game/VornicGUI/VornicVariableWriterUI"): the
// string, colour and justification applied by the change events, the vertical alignment, wrapping
// and the width of the text's size box.
UCLASS()
class VORNICRIZIZIRI_API UVornicVariableWriterWidget : public UVornicUserWidget
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FString NewString;
	UPROPERTY()
	FLinearColor NewColor = FLinearColor::Black;
	TEnumAsByte<ETextJustification::Type> NewJustification = ETextJustification::Center;
	UPROPERTY()
	bool NewIsEditable = false;

	// Apply the new string, colour and justification to the text.
	void OnValueChanged();
	void OnColorChanged();
	void OnJustificationChanged();
	void OnEditableChanged();
	void SetVariableGUID(const FVornicGUID& Key) { VariableGUID = Key; }
	void SetVariableWriterOwner(AVornicVariableWriterGUIActor* Panel);
	// The size box's width override: 20 per character and 20 more.
	void SetTextSizeBox(int32 Characters);
	// The vertical alignment of the size box in its overlay slot.
	void ApplyVerticalJustification(EVerticalAlignment Alignment);
	// Advanced wrapping means the node breaks the lines itself: the text block then does not wrap.
	void ApplyAdvancedWrapping(bool bAdvanced);
	void OnHitStart() {}
	void OnHitEnd() {}

	// Puts the value into the text box for editing.
	void SetText(const FString& Value);
	// Listens to the text box's focus, change, commit and writing-done events (once each).
	void NativeConstruct() override;
	// Editing: every change goes to the server through the player's global caller; Enter or the loss
	// of focus ends the edit (on a touch screen the layout ends it itself).
	UFUNCTION(BlueprintCallable)
	void OnDesktopFocus() {}
	UFUNCTION(BlueprintCallable)
	void OnDesktopFocusLost();
	UFUNCTION(BlueprintCallable)
	void OnTextChanged(const FText& NewText);
	UFUNCTION(BlueprintCallable)
	void OnWritingDone(const FText& InText) { (void)InText; }
	UFUNCTION(BlueprintCallable)
	void OnTextCommitted();
	// A character typed with a modifier: the box's whole text is sent.
	UFUNCTION(BlueprintCallable)
	void OnModifierICharInput(FString Modifier);
	// Shows or hides the panel in the world (on a touch screen the edit hides it meanwhile).
	UFUNCTION(BlueprintCallable)
	void Set3DWidgetVisibility(bool Visible);

	// A desktop user's edit: the keyboard goes to the text box of this widget, added to the viewport
	// (off screen unless on a touch screen), with the controller in UI-only input and the cursor
	// hidden. The end gives the controller its input mode and cursor back and takes the widget out of
	// the viewport; it also runs when the panel is hidden or goes away during the edit.
	void BeginDesktopEdit(AVornicController& Controller, bool bTouchScreen);
	void FocusTextField(AVornicController* FocusedUser);
	void UnfocusTextField();
	bool IsEditingOnDesktop() const;

	// The layout's editable text box (may be missing).
	UPROPERTY(meta = (BindWidgetOptional))
	UVornicTextBoxWidget* VornicTextBox = nullptr;
	// The layout's text and its size box (either may be missing).
	UPROPERTY(meta = (BindWidgetOptional))
	UTextBlock* Text = nullptr;
	UPROPERTY(meta = (BindWidgetOptional))
	USizeBox* TextSizeBox = nullptr;
	// Pads the shown text with spaces, by its justification, to the longest text of the writers'
	// widgets; nothing unless every writer takes part in groups.
	void UpdateSize(const TArray<AVornicVariableWriterNode*>& Writers);
	// The text with Padding missing characters made up by spaces, two per character on each padded
	// side: after it (left), before it (right) or one each side (centre); others unchanged.
	static FString JustificationAutoSizer(FString InText, int32 Padding, ETextJustification::Type Justification);
	// The padding of the last group sizing.
	int32 PreviousPadding = 0;

	FString ShownText;
	FLinearColor ShownColor = FLinearColor::Black;
	TEnumAsByte<ETextJustification::Type> ShownJustification = ETextJustification::Center;
	FVornicGUID VariableGUID;
	int32 SizeBoxWidth = 0;
	TEnumAsByte<EVerticalAlignment> VerticalAlignment = VAlign_Center;
	bool bAutoWrap = true;

private:
	// Sends a text to the server for the writer's variable.
	void SendText(const FText& Value);

	TWeakObjectPtr<AVornicVariableWriterGUIActor> Owner;
	// The desktop edit in progress: its controller and what to give back at its end.
	TWeakObjectPtr<AVornicController> EditingUser;
	FString InputModeBeforeEdit;
	bool bCursorBeforeEdit = false;
};

UCLASS()
class VORNICRIZIZIRI_API AVornicVariableWriterGUIActor : public AVornicGUIActor
{
	GENERATED_BODY()

public:
	AVornicVariableWriterGUIActor();

	// Registers; off a dedicated server, sets the page up in masked sRGB. The panel counts as active
	// only while shown.
	void BeginPlay() override;
	// An edit in progress ends with the panel.
	void EndPlay(const EEndPlayReason::Type Reason) override;

	// An editable panel takes pointers on its page: a click focuses the text field under it.
	bool OnGUIHit(const FHitResult& Hit, int32 InteractionID) override;
	void EndGUIHit(int32 InteractionID) override;
	void OnPress(int32 InteractionID) override;
	void OnRelease(int32 InteractionID) override;

	void SetVariableWriterOwner(AVornicTransformNode* Node);
	AVornicTransformNode* GetVariableWriterOwner() const;
	// The component's page when it is a writer widget.
	UVornicVariableWriterWidget* GetVariableWriterWidget() const;
	// Shows or hides the panel (here only: the panel is not replicated).
	void ShowVariableWriter(bool bShow) { Clients_ShowVariableWriter(bShow); }
	UFUNCTION(NetMulticast, Reliable)
	void Clients_ShowVariableWriter(bool bShow);
	bool IsVariableWriterShown() const { return bShown; }
	void SetIsEditable(bool bEditable);
	bool IsEditable() const { return bIsEditable; }

	UPROPERTY()
	UWidgetComponent* VariableWriterWidgetComponent = nullptr;
	UPROPERTY()
	UVornicVariableWriterWidget* VariableWriterWidget = nullptr;

private:
	TWeakObjectPtr<AVornicTransformNode> OwnerNode;
	bool bShown = false;
	bool bIsEditable = false;
};
