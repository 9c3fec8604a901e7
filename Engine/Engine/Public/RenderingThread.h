// Render commands: work for the render thread, which here is the game thread. A command issued on
// the game thread runs at once; one issued on another thread is queued for the game thread, and
// commands run in the order they were issued.
//
//   ENQUEUE_RENDER_COMMAND(MyCommand)([Data](FRHICommandListImmediate& RHICmdList) { ... });
#pragma once

#include "CoreMinimal.h"
#include "RHICommandList.h"
#include "Templates/Function.h"

namespace RenderCommandDetail
{
	ENGINE_API void Enqueue(const TCHAR* Name, TUniqueFunction<void(FRHICommandListImmediate&)> Command);

	struct FEnqueuer
	{
		const TCHAR* Name;
		template <typename LambdaType>
		void operator()(LambdaType&& Lambda) const
		{
			Enqueue(Name, TUniqueFunction<void(FRHICommandListImmediate&)>(std::forward<LambdaType>(Lambda)));
		}
	};
}

#define ENQUEUE_RENDER_COMMAND(Type) ::RenderCommandDetail::FEnqueuer{TEXT(#Type)}

// Runs the render commands queued from other threads (on the game thread; elsewhere nothing).
ENGINE_API void FlushRenderingCommands();
// The number of render commands run so far (for tests).
ENGINE_API int64 GetNumRenderCommandsRun();
