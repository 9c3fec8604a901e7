/*
 * Supplies the shared input settings object and picks the classes used for player input and input
 * components. Each class query tries an override first, then the configured path, then the
 * Enhanced Input class, and ends at the engine base class.
 */
#include "GameFramework/InputSettings.h"
#include "UObject/Package.h"

#include "Components/InputComponent.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	UClass* GPlayerInputOverride = nullptr;
	UClass* GInputComponentOverride = nullptr;

	// FindObject only sees classes already in memory, so a path whose module is not loaded falls
	// through to the next one, as does a class not derived from Base.
	UClass* ResolveClass(const FString& Configured, const TCHAR* Preferred, UClass* Base)
	{
		for (const FString& Path : {Configured, FString(Preferred)})
		{
			if (Path.IsEmpty())
			{
				continue;
			}
			if (UClass* Found = FindObject<UClass>(nullptr, *Path))
			{
				if (Found->IsChildOf(Base))
				{
					return Found;
				}
			}
		}
		return Base;
	}
}

UInputSettings::UInputSettings()
{
	for (const TCHAR* Mouse : {TEXT("MouseX"), TEXT("MouseY"), TEXT("Mouse2D")})
	{
		FInputAxisConfigEntry Entry;
		Entry.AxisKeyName = FName(Mouse);
		Entry.AxisProperties.DeadZone = 0.0f;
		Entry.AxisProperties.Sensitivity = 0.07f;
		AxisConfig.Add(Entry);
	}
}

UInputSettings* UInputSettings::GetInputSettings()
{
	static UInputSettings* Settings = nullptr;
	if (Settings == nullptr)
	{
		Settings = NewObject<UInputSettings>(GetTransientPackage(), FName(TEXT("InputSettings")));
		// The static pointer is invisible to garbage collection, so the root set keeps the object
		// alive.
		Settings->AddToRoot();
		Settings->LoadConfig();
	}
	return Settings;
}

UClass* UInputSettings::GetDefaultPlayerInputClass()
{
	if (GPlayerInputOverride)
	{
		return GPlayerInputOverride;
	}
	return ResolveClass(GetInputSettings()->DefaultPlayerInputClass, TEXT("/Script/EnhancedInput.EnhancedPlayerInput"), UPlayerInput::StaticClass());
}

UClass* UInputSettings::GetDefaultInputComponentClass()
{
	if (GInputComponentOverride)
	{
		return GInputComponentOverride;
	}
	return ResolveClass(GetInputSettings()->DefaultInputComponentClass, TEXT("/Script/EnhancedInput.EnhancedInputComponent"), UInputComponent::StaticClass());
}

void UInputSettings::OverrideDefaultClasses(UClass* PlayerInputClass, UClass* InputComponentClass)
{
	// Null or a class of the wrong type clears that override, so each call replaces both.
	GPlayerInputOverride = (PlayerInputClass && PlayerInputClass->IsChildOf(UPlayerInput::StaticClass())) ? PlayerInputClass : nullptr;
	GInputComponentOverride = (InputComponentClass && InputComponentClass->IsChildOf(UInputComponent::StaticClass())) ? InputComponentClass : nullptr;
}
