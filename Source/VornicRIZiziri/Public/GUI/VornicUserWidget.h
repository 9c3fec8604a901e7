// The viewer's classic interface widgets: a styling hook, show and hide that leave the viewport alone
// in headset mode (panels host them there), text scaling, and the event they raise to tell their panel
// or pawn what the user chose, with named values (keys compared without regard to case).
#pragma once

#include "CoreMinimal.h"
#include "Blueprint/UserWidget.h"
#include "VornicUserWidget.generated.h"

class UWidget;

USTRUCT()
struct VORNICRIZIZIRI_API FVornicEventData
{
	GENERATED_BODY()

	void SetVal(const FString& Key, const FString& Value) { Values.Add(Key.ToLower(), Value); }
	// A text literal is text (without this it would take the bool overload).
	void SetVal(const FString& Key, const TCHAR* Value) { SetVal(Key, FString(Value)); }
	void SetVal(const FString& Key, bool bValue) { SetVal(Key, FString(bValue ? TEXT("true") : TEXT("false"))); }
	void SetVal(const FString& Key, int32 Value) { SetVal(Key, FString::FromInt(Value)); }
	void SetVal(const FString& Key, float Value) { SetVal(Key, FString::SanitizeFloat(Value)); }
	bool HasVal(const FString& Key) const { return Values.Contains(Key.ToLower()); }

	// The value of the key; empty, false or 0 when the event has none.
	struct FValue
	{
		FString Text;
		FString GetString() const { return Text; }
		// "true" (any case) or a non-zero number.
		bool GetBool() const { return Text.Equals(TEXT("true"), ESearchCase::IgnoreCase) || FCString::Atoi(*Text) != 0; }
		int32 GetInt() const { return FCString::Atoi(*Text); }
		// Not a finite number: 0.
		float GetFloat() const
		{
			const float Value = FCString::Atof(*Text);
			return FMath::IsFinite(Value) ? Value : 0.0f;
		}
	};
	FValue GetVal(const FString& Key) const
	{
		const FString* Found = Values.Find(Key.ToLower());
		return FValue{Found ? *Found : FString()};
	}

private:
	TMap<FString, FString> Values;
};

class UVornicUserWidget;
DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FVornicUserWidgetEvent, UVornicUserWidget*, Widget, const FVornicEventData&, Event);

UCLASS()
class VORNICRIZIZIRI_API UVornicUserWidget : public UUserWidget
{
	GENERATED_BODY()

public:
	// Applies the branding's colours and fonts; nothing in the base.
	UFUNCTION(BlueprintCallable)
	virtual void SetStyling() {}

	// Into the viewport at z-order 0, or out of its parent; neither while the owning player's
	// controller is in headset mode (eVR), where a panel in the world hosts the widget.
	UFUNCTION(BlueprintCallable)
	void ShowWidget();
	UFUNCTION(BlueprintCallable)
	void HideWidget();

	// The event's value of the key as bool, string, float or integer (false, empty or 0 without it).
	UFUNCTION(BlueprintCallable)
	bool GetBoolVal(const FString& ParamName, const FVornicEventData& Data) const { return Data.GetVal(ParamName).GetBool(); }
	UFUNCTION(BlueprintCallable)
	FString GetStringVal(const FString& ParamName, const FVornicEventData& Data) const { return Data.GetVal(ParamName).GetString(); }
	UFUNCTION(BlueprintCallable)
	float GetFloatVal(const FString& ParamName, const FVornicEventData& Data) const { return Data.GetVal(ParamName).GetFloat(); }
	UFUNCTION(BlueprintCallable)
	int32 GetIntVal(const FString& ParamName, const FVornicEventData& Data) const { return Data.GetVal(ParamName).GetInt(); }

	// Scales the font size of every text block of the tree (or below InWidget) by Scale, truncated to
	// a whole size.
	UFUNCTION(BlueprintCallable)
	void ScaleAllWidgetText(float Scale);
	UFUNCTION(BlueprintCallable)
	void ScaleWidgetText(UWidget* InWidget, float Scale);
	// The text blocks of the list only, nothing below them; a scale that is not finite or not above 0
	// changes nothing.
	static void ApplyScaleToText(const TArray<UWidget*>& Widgets, float Scale);

	UFUNCTION(BlueprintCallable)
	UObject* GetUserWidgetOuter() const { return GetOuter(); }

private:
	// The owning player's controller is a viewer controller in headset mode.
	bool IsHostedInWorld() const;
};
