// A batch of hierarchy changes on the game thread (the reader's frame of built nodes). While one is
// open, a node whose descendants change is told once, when the outermost batch closes, rather than
// every ancestor at every change: the walk up from a changed node stops at the first ancestor that
// is already to be told, so building a deep tree costs constant time per node instead of its depth.
#pragma once

class VORNICRIZIZIRI_API FVornicNodeEventBatch
{
public:
	FVornicNodeEventBatch();
	~FVornicNodeEventBatch();
	FVornicNodeEventBatch(const FVornicNodeEventBatch&) = delete;
	FVornicNodeEventBatch& operator=(const FVornicNodeEventBatch&) = delete;
};
