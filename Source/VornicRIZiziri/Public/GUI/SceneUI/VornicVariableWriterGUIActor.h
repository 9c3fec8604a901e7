// The text panel of a variable writer node and its widget. The node spawns the panel on every
// machine that renders; the panel is never replicated.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "GameFramework/Actor.h"
#include "Types/SlateEnums.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicVariableWriterGUIActor.generated.h"

class AVornicTransformNode;
class AVornicVariableWriterGUIActor;
class AVornicVariableWriterNode;
class UWidgetComponent;

// The writer's text as the panel shows it: the string, colour and justification applied by the
// change events, the vertical alignment, wrapping and the width of the text's size box.
UCLASS()
class VORNICRIZIZIRI_API UVornicVariableWriterWidget : public UObject
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FString NewString;
	UPROPERTY()
	FLinearColor NewColor = FLinearColor::Black;
	TEnumAsByte<ETextJustification::Type> NewJustification = ETextJustification::Center;

	// Apply the new string, colour and justification to the text.
	void OnValueChanged() { ShownText = NewString; }
	void OnColorChanged() { ShownColor = NewColor; }
	void OnJustificationChanged() { ShownJustification = NewJustification; }
	void SetVariableGUID(const FVornicGUID& Key) { VariableGUID = Key; }
	void SetVariableWriterOwner(AVornicVariableWriterGUIActor* Panel);
	// The size box's width override: 20 per character and 20 more.
	void SetTextSizeBox(int32 Characters) { SizeBoxWidth = 20 * Characters + 20; }
	void ApplyVerticalJustification(EVerticalAlignment Alignment) { VerticalAlignment = Alignment; }
	void ApplyAdvancedWrapping(bool bWrap) { bAutoWrap = bWrap; }
	// Pads the shown text with spaces, by its justification, to the longest text of the writers'
	// widgets; nothing unless every writer takes part in groups.
	void UpdateSize(const TArray<AVornicVariableWriterNode*>& Writers);

	FString ShownText;
	FLinearColor ShownColor = FLinearColor::Black;
	TEnumAsByte<ETextJustification::Type> ShownJustification = ETextJustification::Center;
	FVornicGUID VariableGUID;
	int32 SizeBoxWidth = 0;
	TEnumAsByte<EVerticalAlignment> VerticalAlignment = VAlign_Center;
	bool bAutoWrap = true;

private:
	TWeakObjectPtr<AVornicVariableWriterGUIActor> Owner;
};

UCLASS()
class VORNICRIZIZIRI_API AVornicVariableWriterGUIActor : public AActor
{
	GENERATED_BODY()

public:
	AVornicVariableWriterGUIActor();

	void SetVariableWriterOwner(AVornicTransformNode* Node);
	AVornicTransformNode* GetVariableWriterOwner() const;
	UVornicVariableWriterWidget* GetVariableWriterWidget() const { return VariableWriterWidget; }
	// Shows or hides the panel (here only: the panel is not replicated).
	void ShowVariableWriter(bool bShow) { Clients_ShowVariableWriter(bShow); }
	UFUNCTION(NetMulticast, Reliable)
	void Clients_ShowVariableWriter(bool bShow);
	bool IsVariableWriterShown() const { return bShown; }
	void SetIsEditable(bool bEditable) { bIsEditable = bEditable; }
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
