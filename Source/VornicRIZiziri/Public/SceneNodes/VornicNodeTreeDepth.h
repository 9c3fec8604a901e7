// How deep the viewer's recursive walks over a scene's node trees (which documents and peers build)
// go: one bound for every such walk, so that a damaged tree cannot exhaust the stack.
#pragma once

#include "CoreMinimal.h"

namespace VornicNodeTree
{
	// Levels below the walk's first node (Engine ini [VornicDocuments] MaxNodeTreeDepth, 1,024);
	// deeper nodes are not walked. Read it once per walk.
	VORNICRIZIZIRI_API int32 MaxDepth();
}
