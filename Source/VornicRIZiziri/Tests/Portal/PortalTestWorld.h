// A viewer game instance with its account and library services, for the portal tests: the private
// data folders of the test program, and a pump for work that the portal task worker does.
#pragma once

#include "CoreMinimal.h"
#include "Managers/VornicAsyncTaskManager.h"
#include "System/VornicGameInstance.h"
#include "Tests/EngineTestFixture.h"
#include "../System/VornicSystemTestEnvironment.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace VornicPortalTests
{
	// The private home, saved and temporary folders of the test program.
	inline const std::string& PrivateRoot() { return VornicSystemTests::PrivateRoot(); }

	class FPortalWorld
	{
	public:
		FPortalWorld()
		{
			PrivateRoot();
			FTestWorld::FOptions Options;
			Options.GameInstanceClass = UVornicGameInstance::StaticClass();
			World = std::make_unique<FTestWorld>(Options);
		}

		UVornicGameInstance* GetGameInstance() const { return Cast<UVornicGameInstance>(World->GetGameInstance()); }
		UVornicAsyncTaskManager* GetQueue() const { return GetGameInstance()->GetAsyncTaskManager(); }
		FTestWorld& Get() { return *World; }
		void Reset() { World.reset(); }

		// Runs the queue's game-thread half until Done holds (the worker runs on its own thread);
		// false when the time ran out first.
		bool PumpQueue(const std::function<bool()>& Done, double Seconds = 20.0)
		{
			const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
			while (!Done())
			{
				if (std::chrono::steady_clock::now() > Deadline)
				{
					return false;
				}
				GetQueue()->Tick(0.0f);
				std::this_thread::sleep_for(std::chrono::microseconds(200));
			}
			return true;
		}

	private:
		std::unique_ptr<FTestWorld> World;
	};
}
