// ICursor: the platform's mouse cursor (headless: a position on the desktop).
#pragma once

#include "CoreMinimal.h"
#include "Math/Vector2D.h"

class ENGINE_API ICursor
{
public:
	virtual ~ICursor() = default;
	virtual FVector2D GetPosition() const = 0;
	virtual void SetPosition(const int32 X, const int32 Y) = 0;
};
