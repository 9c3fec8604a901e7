// A scene node that shows the value of a scene variable as text in the world: a flat panel on the
// node with a prefix and a suffix around the value, a colour, justifications, a fixed number of
// decimal digits and an optional line length. The server keeps the value in a replicated record;
// every machine that renders formats and shows it.
#pragma once

#include "CoreMinimal.h"
#include "EventsSystems/EventsVariable.h"
#include "GUI/SceneUI/VornicVariableWriterGUIActor.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Types/SlateEnums.h"
#include "VornicVariableWriterNode.generated.h"

class UFont;

USTRUCT()
struct VORNICRIZIZIRI_API FRepVariableWriterProperties
{
	GENERATED_BODY()

	UPROPERTY()
	FVornicGUID VariableGUID;
	// The variable's value as text, written by the authority.
	UPROPERTY()
	FString VariableValue;
	UPROPERTY()
	EVariableType VariableType = EVariableType::STRING;
	UPROPERTY()
	FString Prefix;
	UPROPERTY()
	FString Suffix;
	UPROPERTY()
	FLinearColor Color = FLinearColor(0.f, 0.f, 0.f, 1.f);
	// A non-empty name wins over the key when binding.
	UPROPERTY()
	FString VariableName;
	UPROPERTY()
	TEnumAsByte<ETextJustification::Type> Justification = ETextJustification::Center;
	UPROPERTY()
	TEnumAsByte<EVerticalAlignment> VerticalJustification = VAlign_Center;
	UPROPERTY()
	int32 Group = 0;
	UPROPERTY()
	int32 NumberOfDigits = 0;
	// The older layout: a length-limited text is always left-justified.
	UPROPERTY()
	bool bIsOldVarWriter = false;
	UPROPERTY()
	bool bHasAdvancedWrapping = true;
};

UCLASS()
class VORNICRIZIZIRI_API AVornicVariableWriterNode : public AVornicTransformNode
{
	GENERATED_BODY()

public:
	AVornicVariableWriterNode();

	int32 GetEntityType() const override { return 11; }
	FString GetNodeTypeInfo() const override { return TEXT("SceneNode/VariableWriter"); }
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	void BeginPlay() override;
	void PostNetInit() override;
	void Destroyed() override;
	void HideGUIActor() override;
	void SetVisibility(bool bVisible, bool bPropagate) override;
	void SetViewerVisibility(bool bVisible, bool bPropagate, bool bPropagateFlag) override;
	AVornicTransformNode* CopyNode(bool bCopyActions) override;
	void FinalizeLoad() override;
	AVornicTransformNode* CreateNodeType() override;

	// The texts around the value, the colour and the value itself.
	UFUNCTION(BlueprintCallable)
	void SetPrefix(const FString& Text);
	UFUNCTION(BlueprintCallable)
	FString GetPrefix() const { return RepVariableWriterProperties.Prefix; }
	UFUNCTION(BlueprintCallable)
	void SetSuffix(const FString& Text);
	UFUNCTION(BlueprintCallable)
	FString GetSuffix() const { return RepVariableWriterProperties.Suffix; }
	UFUNCTION(BlueprintCallable)
	void SetColor(FLinearColor InColor);
	UFUNCTION(BlueprintPure)
	FLinearColor GetColor() const { return RepVariableWriterProperties.Color; }
	void SetColor_Internal(float R, float G, float B, float A);
	// On the authority: hands the text to the variable, or keeps it when there is none.
	UFUNCTION(BlueprintCallable)
	void SetValue(const FString& Text);
	UFUNCTION(BlueprintPure)
	FString GetValue() const;
	UFUNCTION(BlueprintCallable)
	void SetVariable(UEventsVariable* InVariable);
	UFUNCTION(BlueprintPure)
	UEventsVariable* GetVariable() const;
	void SetVariableGUID(const FVornicGUID& Key);
	const FVornicGUID& GetVariableGUID() const { return RepVariableWriterProperties.VariableGUID; }
	// Stores the font name on every machine (called on the server) or here (called on a client).
	UFUNCTION(NetMulticast, Reliable)
	void SetNodeFont(const FString& Name);
	// Keeps the name and shows the panel's text in the font manager's font of that name.
	void SetNodeFont_Internal(FString Name);
	// Sets the panel text's font (its legacy size and typeface) where this machine shows it: a
	// standalone viewer or a client, not a listen server; a null font changes nothing.
	void SetInnerTextFont(UFont* Font);
	// The font the panel's text was last given.
	UFont* GetInnerTextFont() const { return InnerTextFont; }
	// Takes the scene text font when the font manager has one chosen.
	void CheckTextFont();

	void SetJustification(ETextJustification::Type InJustification) { RepVariableWriterProperties.Justification = InJustification; }
	void SetVerticalJustification(EVerticalAlignment InAlignment) { RepVariableWriterProperties.VerticalJustification = InAlignment; }
	void SetVariableName(const FString& Name) { RepVariableWriterProperties.VariableName = Name; }
	void SetGroup(int32 InGroup) { RepVariableWriterProperties.Group = InGroup; }
	void SetNumberOfDigits(int32 Digits) { RepVariableWriterProperties.NumberOfDigits = Digits; }
	void SetStringLength(int32 Length) { StringLength = Length; }
	void SetIsStringLengthEnabled(bool b) { bIsStringLengthEnabled = b; }
	void SetIsOldVarWriter(bool b) { RepVariableWriterProperties.bIsOldVarWriter = b; }
	void SetIsEditable(bool b) { bIsEditable = b; }
	bool IsEditable() const { return bIsEditable; }
	void SetbHasGroups(bool b) { bHasGroups = b; }
	void SetAdvancedWrapping(bool b) { RepVariableWriterProperties.bHasAdvancedWrapping = b; }
	bool GetAdvancedWrapping() const { return RepVariableWriterProperties.bHasAdvancedWrapping; }
	bool IsColorChanged() const { return bColorChanged; }
	const FString& GetFontName() const { return FontName; }
	// "Left", "Center" or "Right" (any other value "Center"); "Top", "Bottom" or "Center".
	FString GetJustificationString() const;
	FString GetVerticalJustificationString() const;

	// A variable listener; also run once by FinalizeLoad.
	void OnVariableValueChanged();
	// A writer of the same group changed: the group's widgets pad to their longest text.
	void OnGroupedValueChanged() const;
	UFUNCTION()
	void OnRep_VariableWriterProperties();
	// Builds the shown text from the value and puts it on the panel.
	void UpdateVariableWriter();
	// The formatter of writers that take part in groups.
	void UpdateOldVariableWriter();
	// The node panel placement of the writer's panel.
	void FixVariableWriterTransform();
	// The text the panel shows, as the last update made it.
	const FString& GetShownText() const { return ShownText; }

	// Formatting rules, shared by the two formatters and the widget's padding.
	// The standard formatter's digit rule: numbers are truncated or padded to Digits fraction digits.
	static FString FormatDigits(const FString& Value, EVariableType Type, int32 Digits);
	// The older formatter's digit rule: "." or "," separators; all-zero fractions become N zeros.
	static FString FormatDigitsOld(const FString& Value, EVariableType Type, int32 Digits);
	// Word wrap at Length characters: words are never split, a run of spaces counts as one.
	static FString WrapText(const FString& Text, int32 Length);
	// Pads with spaces to Length by justification (Center alternates, starting at the end).
	static FString PadToLength(const FString& Text, int32 Length, ETextJustification::Type Justification);

	// Raised after this writer's text was updated from its variable.
	FSimpleMulticastDelegate OnWriterValueChanged;

	UPROPERTY(ReplicatedUsing = OnRep_VariableWriterProperties)
	FRepVariableWriterProperties RepVariableWriterProperties;
	UPROPERTY()
	int32 StringLength = 0;
	// The writer takes part in group padding; it also selects the older formatter.
	UPROPERTY()
	bool bHasGroups = false;
	UPROPERTY()
	bool bIsStringLengthEnabled = false;
	UPROPERTY()
	AVornicVariableWriterGUIActor* VariableWriterGUIActor = nullptr;

private:
	// On the machine with authority and once loaded: UpdateVariableWriter.
	void UpdateWhenLoaded();
	void BindVariable(UEventsVariable* InVariable);
	UEventsVariable* FindVariable() const;
	// The panel follows the node root's visibility and is placed again when the node moved.
	void RefreshPanel();
	void ShowOnPanel(bool bFull);

	TWeakObjectPtr<UEventsVariable> Variable;
	FTransform PlacedTransform = FTransform::Identity;
	bool bIsEditable = false;
	bool bColorChanged = false;
	FString FontName;
	UPROPERTY()
	UFont* InnerTextFont = nullptr;
	FDelegateHandle VariableListenerHandle;
	FString ShownText;
};
