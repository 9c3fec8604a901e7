#include "GLFrameTimer.h"

#include "HAL/PlatformTime.h"

FGLFrameTimer::~FGLFrameTimer()
{
	for (FQueryPair& Pair : Pairs)
	{
		if (Pair.Begin != 0)
		{
			glDeleteQueries(1, &Pair.Begin);
			glDeleteQueries(1, &Pair.End);
		}
	}
}

void FGLFrameTimer::BeginFrame()
{
	Collect();
	FQueryPair& Pair = Pairs[Next];
	bOpen = !Pair.bPending;
	if (!bOpen)
	{
		return;
	}
	if (Pair.Begin == 0)
	{
		glGenQueries(1, &Pair.Begin);
		glGenQueries(1, &Pair.End);
	}
	glQueryCounter(Pair.Begin, GL_TIMESTAMP);
}

void FGLFrameTimer::EndFrame()
{
	if (!bOpen)
	{
		return;
	}
	bOpen = false;
	FQueryPair& Pair = Pairs[Next];
	glQueryCounter(Pair.End, GL_TIMESTAMP);
	// Queries go to the GPU with the frame's commands.
	glFlush();
	Pair.bPending = true;
	Next = (Next + 1) % NumPairs;
}

void FGLFrameTimer::Collect()
{
	for (int32 Age = 0; Age < NumPairs; ++Age)
	{
		FQueryPair& Pair = Pairs[(Next + Age) % NumPairs];
		if (!Pair.bPending)
		{
			continue;
		}
		GLint Available = 0;
		glGetQueryObjectiv(Pair.End, GL_QUERY_RESULT_AVAILABLE, &Available);
		if (Available == 0)
		{
			// Later pairs cannot have arrived before this one.
			return;
		}
		GLuint64 BeginNs = 0;
		GLuint64 EndNs = 0;
		glGetQueryObjectui64v(Pair.Begin, GL_QUERY_RESULT, &BeginNs);
		glGetQueryObjectui64v(Pair.End, GL_QUERY_RESULT, &EndNs);
		Pair.bPending = false;
		const double Seconds = EndNs > BeginNs ? double(EndNs - BeginNs) * 1.0e-9 : 0.0;
		LastCycles = uint32(FMath::Min(Seconds / FPlatformTime::GetSecondsPerCycle(), double(MAX_uint32)));
	}
}
