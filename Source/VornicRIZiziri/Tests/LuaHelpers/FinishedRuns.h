// What a scene's execution book told of finished runs (its finish handler's records), for tests
// that check what an operation reported for a run. The records outlive this object's owner, as the
// book may tell more while the scene is torn down.
#pragma once

#include "LuaHelpers/VornicLuaExecutionManager.h"

namespace VornicLuaTests
{
	class FFinishedRuns
	{
	public:
		FFinishedRuns() = default;
		explicit FFinishedRuns(UVornicLuaExecutionManager* Book) { Listen(Book); }

		void Listen(UVornicLuaExecutionManager* Book)
		{
			Book->OnExecutionFinished.AddLambda([Kept = Records](const FVornicFinishedExecution& Record) { Kept->Add(Record); });
		}

		// The last finish told for the run, null when none.
		const FVornicFinishedExecution* Find(int64 ContextID) const
		{
			for (int32 Index = Records->Num() - 1; Index >= 0; --Index)
			{
				if ((*Records)[Index].ContextID == ContextID)
				{
					return &(*Records)[Index];
				}
			}
			return nullptr;
		}

	private:
		TSharedRef<TArray<FVornicFinishedExecution>> Records = MakeShared<TArray<FVornicFinishedExecution>>();
	};
}
