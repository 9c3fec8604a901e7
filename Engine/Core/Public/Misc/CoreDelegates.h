// Process-wide notifications of the engine loop and the application's life.
#pragma once

#include "CoreTypes.h"
#include "Delegates/Delegate.h"

class CORE_API FCoreDelegates
{
public:
	typedef FSimpleMulticastDelegate FApplicationLifetimeDelegate;

	// Start and end of every engine-loop frame, on the game thread.
	static FSimpleMulticastDelegate OnBeginFrame;
	static FSimpleMulticastDelegate OnEndFrame;
	// When exit has been requested, before the engine shuts down; then while it shuts down.
	static FSimpleMulticastDelegate OnPreExit;
	static FSimpleMulticastDelegate OnExit;
	static FSimpleMulticastDelegate OnFEngineLoopInitComplete;
	static FSimpleMulticastDelegate OnPostEngineInit;
	static FSimpleMulticastDelegate OnHandleSystemError;
	static FSimpleMulticastDelegate OnHandleSystemEnsure;

	static FApplicationLifetimeDelegate ApplicationWillDeactivateDelegate;
	static FApplicationLifetimeDelegate ApplicationHasReactivatedDelegate;
	static FApplicationLifetimeDelegate ApplicationWillEnterBackgroundDelegate;
	static FApplicationLifetimeDelegate ApplicationHasEnteredForegroundDelegate;
	static FApplicationLifetimeDelegate ApplicationWillTerminateDelegate;
};
