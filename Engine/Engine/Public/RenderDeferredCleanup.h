// Deferred cleanup of rendering resources: an object whose resources may still be in use by render
// commands already issued is handed to BeginCleanup instead of being deleted, and is deleted once
// those commands have run.
#pragma once

#include "CoreMinimal.h"

class ENGINE_API FDeferredCleanupInterface
{
public:
	virtual ~FDeferredCleanupInterface() = default;
};

// Takes ownership of Object (null: nothing) and deletes it after the render commands issued before
// this call.
ENGINE_API void BeginCleanup(FDeferredCleanupInterface* Object);
