// Stand-ins the scene tests offer the game state: a speech recogniser that records the locales it
// is given, and a Lua environment that takes any text without "syntax error" in it as valid.
#pragma once

#include "../Play/PlayTestWorld.h"
#include "LuaHelpers/VornicLuaEnvironment.h"
#include "System/VornicSpeechLocale.h"

namespace VornicSceneTests
{
	class FRecordingSpeech : public IVornicSpeechLocale
	{
	public:
		explicit FRecordingSpeech(const UGameInstance* InGameInstance) : GameInstance(InGameInstance)
		{
			VornicSpeechLocale::Register(GameInstance, this);
		}
		~FRecordingSpeech() override { VornicSpeechLocale::Register(GameInstance, nullptr); }

		void SetLocale(FName Locale, bool, FName) override
		{
			Current = Locale.ToString();
			Calls.Add(Current);
		}
		bool GetCurrentLocale(FString& Out) const override
		{
			Out = Current;
			return !Current.IsEmpty();
		}

		FString Current;
		TArray<FString> Calls;

	private:
		const UGameInstance* GameInstance;
	};

	class FFakeLua : public IVornicLuaEnvironment
	{
	public:
		FFakeLua() { VornicLuaEnvironment::Set(this); }
		~FFakeLua() override { VornicLuaEnvironment::Set(nullptr); }

		bool CompileChunk(const FString& Script) override { return !Script.Contains(TEXT("syntax error")); }
		bool RunChunk(const FString& Script, FString& OutError) override
		{
			Ran.Add(Script);
			OutError = FailWith;
			return FailWith.IsEmpty();
		}

		TArray<FString> Ran;
		FString FailWith;
	};
}
