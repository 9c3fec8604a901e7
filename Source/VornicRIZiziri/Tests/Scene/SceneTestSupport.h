// What the scene tests give the game state: the game instance's speech subsystem with recognition
// models of the test locales on the (private) device.
#pragma once

#include "../Play/PlayTestWorld.h"
#include "Engine/GameInstance.h"
#include "Misc/Paths.h"
#include "VavuveRoVedeSubsystem.h"

#include <filesystem>
#include <string>

namespace VornicSceneTests
{
	class FRecordingSpeech
	{
	public:
		explicit FRecordingSpeech(UGameInstance* GameInstance)
		{
			VornicPlayTests::UsePrivateFolders();
			Subsystem = GameInstance ? GameInstance->GetSubsystem<UVavuveRoVedeSubsystem>() : nullptr;
			EXPECT_NE(Subsystem, nullptr);
			for (const TCHAR* Locale : {TEXT("en-US"), TEXT("de-DE"), TEXT("fr-FR")})
			{
				InstallModel(Locale);
			}
			StartCount = Subsystem ? Subsystem->LocaleChangeCount : 0;
		}

		// Puts a model folder for the locale where downloaded models go.
		static void InstallModel(const FString& Locale)
		{
			const FString Folder = FPaths::Combine(UVavuveRoVedeSubsystem::GetDefaultModelsDirectory(), Locale);
			std::filesystem::create_directories(std::string(TCHAR_TO_UTF8(*Folder)));
		}

		// Installs the locale's model and selects it.
		void Use(const FString& Locale)
		{
			InstallModel(Locale);
			EXPECT_TRUE(Subsystem && Subsystem->SetLocale(FName(*Locale), false, NAME_None)) << TCHAR_TO_UTF8(*Locale);
		}

		// The current locale's name; empty when none.
		FString Current() const
		{
			FSTULocale Locale;
			return Subsystem && Subsystem->GetCurrentLocale(Locale) ? Locale.Locale.ToString() : FString();
		}
		// Locale names compare without regard to case.
		bool IsCurrent(const FString& Locale) const { return Current().Equals(Locale, ESearchCase::IgnoreCase); }
		// Switches made since this helper was made.
		int32 NumSwitches() const { return Subsystem ? Subsystem->LocaleChangeCount - StartCount : 0; }

		UVavuveRoVedeSubsystem* Subsystem = nullptr;

	private:
		int32 StartCount = 0;
	};
}
