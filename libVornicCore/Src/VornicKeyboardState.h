#pragma once

#include <cstdint>

namespace Vornic
{

// Plain record of a keyboard state; nothing in the library reads or writes it.
struct CVornicKeyboardState
{
	CVornicKeyboardState() = default;

	double m_time = -1.0;
	int32_t m_keyCode = -1;
	uint16_t m_modifiers = 0;
	uint8_t m_pressed = 0;
};

} // namespace Vornic
