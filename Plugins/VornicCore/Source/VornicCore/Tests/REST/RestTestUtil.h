// Shared helpers of the web-service client's tests: the stand-in service, game-thread pumping and
// text forms of delegate arguments.
#pragma once

#include "Tests/GameThreadPump.h"
#include "Async/TaskGraphInterfaces.h"
#include "HAL/GameThread.h"
#include "HAL/PlatformMisc.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicHardwareManager.h"
#include "Rest/VornicRestAPI.h"
#include "Rest/VornicRestManager.h"
#include "WebServiceStandIn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace RestTest
{
	inline FString ToF(const std::string& S) { return FString(UTF8_TO_TCHAR(S.c_str())); }
	inline std::string ToStd(const FString& S) { return std::string(FTCHARToUTF8(*S).Get()); }

	// Runs game-thread work until Done holds or the time is up.
	using VornicTests::PumpUntil;

	// Keeps pumping for a while so that a second delivery would show.
	inline void PumpFor(double Seconds)
	{
		PumpUntil([] { return false; }, Seconds);
	}

	// A local database of its own in a temporary folder for one test, removed at the end.
	struct FScopedDatabase
	{
		explicit FScopedDatabase(const std::string& Name)
			: Folder(std::filesystem::temp_directory_path() / (Name + "-" + std::to_string(::getpid())))
		{
			std::filesystem::create_directories(Folder);
			Db->InitWithDirectory(ToF(Folder.string()));
		}
		~FScopedDatabase()
		{
			Db->Shutdown();
			std::error_code Ignored;
			std::filesystem::remove_all(Folder, Ignored);
		}
		std::filesystem::path Folder;
		FVornicDatabaseManager* Db = FVornicDatabaseManager::Get();
	};

	// A stand-in service that the pipeline treats as the web service's own host.
	class FRestTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			SetGameThread();
			FVornicHardwareManager::Get()->Init();
			FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), *ToF(Service.Origin()));
			FVornicRestAPI::Get().SetCallbacksEnabled(true);
			FVornicRestAPI::Get().SetAccessToken(TEXT("tok-secret"));
			FVornicRestAPI::Get().SessionExpiredDelegate.Unbind();
		}

		void TearDown() override
		{
			// Let answers still on their way drain before the service goes.
			PumpFor(0.05);
			FVornicRestAPI::Get().SetAccessToken(FString());
		}

		VornicTest::FWebServiceStandIn Service;
	};
}
