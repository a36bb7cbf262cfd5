// Declared by its owner; empty until then.
#pragma once
