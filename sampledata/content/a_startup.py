"""What start-up reads: the configuration folder and the tune list."""


def generate(tree):
    tree.text("config/setup.txt", "Zeb Games\nDorn Skating\nVersion1\n")
