#include "door_fixture.h"

class Smoke : public DoorTest {};

TEST_F(Smoke, ConwriteReachesBothSides) {
    connectCaller();
    CONWRITE("Hello");
    EXPECT_EQ(row(1).substr(0, 5), "Hello");
    EXPECT_EQ(received(), "Hello");
}
